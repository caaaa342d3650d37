// Logger systems and their collection: the main logger, the order of the
// loggers, where a found logger goes, and the data sources the collection
// opens from the program settings.
#include <gtest/gtest.h>

#include "SearchFixture.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/TcpCom.h"

namespace LoggerSystemTestFile {


// A logger object without a device: address, serial and name only.
std::unique_ptr<TBasicLogger> Logger(int address, std::int32_t serial, TLoggerDataSource* ds = nullptr) {
  // The object starts without a data source and gets its real one, or null, in the next call.
  auto l = std::make_unique<TBasicLogger>(nullptr, address, false);
  l->SetLoggerDataSource(ds);
  // Address and serial together mark the device here: the tests pass the same pair again when they
  // mean a device already known.
  l->Setting.LoggerSetting.Comm.Adresse = address;
  l->Setting.LoggerSetting.Version.SerienNr = serial;
  l->Setting.InterfaceRead = true;  // not reached over CAN
  l->Setting.LoggerRead = true;
  l->fConnected = ds ? TConnected::Via_Comm : TConnected::Via_Nothing;
  // The name carries the address, so a system name such as "System L17" tells which logger was
  // picked as the main one.
  l->SetLoggerName("L" + std::to_string(address));
  return l;
}

// Gives the addresses in stored order, not sorted, so the tests can see whether the system itself
// has sorted them.
std::vector<int> Order(const TLoggerSystem& s) {
  std::vector<int> out;
  for (const auto& l : s.LoggerImSystem) out.push_back(l->LoggerAdresse());
  return out;
}

// The ASSERT macro needs a void function and leaves only this helper when it fails; the calling
// test goes on.
void Add(TLoggerSystem& s, std::unique_ptr<TBasicLogger> l) { ASSERT_TRUE(s.AddLogger(l)); }

TEST(LoggerSystem, TheMainLoggerIsTheMasterElseTheFirst) {
  TLoggerSystem withMaster(1);
  Add(withMaster, Logger(18, 1));
  Add(withMaster, Logger(17, 2));
  // Position -1 asks for the main logger. Address 17 was added second and still wins over 18.
  EXPECT_EQ(withMaster.GetLogger(-1)->LoggerAdresse(), 17);
  EXPECT_EQ(withMaster.SystemName(), "System L17");
  TLoggerSystem slaves(2);
  Add(slaves, Logger(18, 3));
  Add(slaves, Logger(19, 4));
  EXPECT_EQ(slaves.GetLogger(-1)->LoggerAdresse(), 18);
  // Positions count from 1, so with two loggers both 3 and 0 name nothing.
  EXPECT_EQ(slaves.GetLogger(3), nullptr);
  EXPECT_EQ(slaves.GetLogger(0), nullptr);
  // Two recording start addresses found in the order 33, 17 (two loggers
  // keep that order): the first in address order is the main logger.
  TLoggerSystem foundAgain(4);
  Add(foundAgain, Logger(33, 5));
  Add(foundAgain, Logger(17, 6));
  EXPECT_EQ(foundAgain.GetLogger(-1)->LoggerAdresse(), 17);
  // Position 1 follows the stored order and -1 does not, so the two can name different loggers.
  EXPECT_EQ(foundAgain.GetLogger(1)->LoggerAdresse(), 33);
  TLoggerSystem empty(3);
  EXPECT_EQ(empty.GetLogger(-1), nullptr);
  EXPECT_EQ(empty.SystemName(), "");
  EXPECT_EQ(empty.LoggerDataSource(), nullptr);
}

TEST(LoggerSystem, LoggersAreSortedByAddressOnlyFromThreeOn) {
  TLoggerSystem two(1);
  Add(two, Logger(33, 1));
  Add(two, Logger(17, 2));
  EXPECT_EQ(Order(two), (std::vector<int>{33, 17}));
  EXPECT_TRUE(two.HadMoreThanOneLogger);
  Add(two, Logger(18, 3));
  // The third logger triggers the sort: 33, 17 plus 18 becomes 17, 18, 33.
  EXPECT_EQ(Order(two), (std::vector<int>{17, 18, 33}));
  // The same device twice changes nothing; the caller keeps the object.
  auto again = Logger(18, 3);
  EXPECT_FALSE(two.AddLogger(again));
  EXPECT_TRUE(again);
  EXPECT_EQ(two.LoggerAnzahl(), 3);
  EXPECT_EQ(two.GetLoggerBySerialNumber(2)->LoggerAdresse(), 17);
  EXPECT_EQ(two.GetLoggerByAdress(33)->Setting.LoggerSetting.Version.SerienNr, 1);
  EXPECT_EQ(two.GetLoggerByAdress(0), nullptr);
  // After the sort position 2 is address 18, the logger added last.
  TBasicLogger* gone = two.GetLogger(2);
  // The pointer is passed by reference and set to null on removal, so the caller is not left with
  // the address of a removed logger.
  EXPECT_TRUE(two.RemoveLogger(gone));
  EXPECT_EQ(gone, nullptr);
  TBasicLogger* none = nullptr;
  EXPECT_FALSE(two.RemoveLogger(none));
  EXPECT_EQ(Order(two), (std::vector<int>{17, 33}));
}

TEST(LoggerSystemCollection, AFoundLoggerJoinsTheSystemOfItsBusUnlessAddressZeroSeparatesThem) {
  TLoggerSystemCollection c{TLoggerSystemCollection::Empty{}};
  c.AddDataSource(std::make_unique<TLoggerDataSource>());
  c.AddDataSource(std::make_unique<TLoggerDataSource>());
  // Data sources are counted from 1, in the order they were added.
  TLoggerDataSource* bus1 = c.GetLoggerDataSource(1);
  TLoggerDataSource* bus2 = c.GetLoggerDataSource(2);
  // The result is the number of the system the logger went to, again counted from 1.
  EXPECT_EQ(c.AddSingleLogger(Logger(17, 1, bus1)), 1);
  EXPECT_EQ(c.AddSingleLogger(Logger(18, 2, bus1)), 1);
  EXPECT_EQ(c.AddSingleLogger(Logger(17, 3, bus2)), 2);  // another bus, another system
  // A device on address 0 does not join a system of devices with addresses.
  EXPECT_EQ(c.AddSingleLogger(Logger(0, 4, bus1)), 3);
  EXPECT_EQ(c.Count(), 3);
  // The systems now hold 17 and 18, then 17 alone, then 0 alone: three systems with four loggers.
  EXPECT_EQ(c.LoggerCount(), 4);
  // An identifier is looked up per data source, so logger 18 is known on the first bus and unknown
  // on the second.
  EXPECT_TRUE(c.LoggerVorhanden(bus1, c.GetLoggerSystem(1)->GetLogger(2)->Identifier()));
  EXPECT_FALSE(c.LoggerVorhanden(bus2, c.GetLoggerSystem(1)->GetLogger(2)->Identifier()));
  // The same device again: the known object takes over the new one's setting.
  auto renamed = Logger(18, 2, bus1);
  renamed->SetLoggerName("Renamed");
  TBasicLogger* kept = nullptr;
  // The new object is handed over, so only the pointer returned in kept may be used afterwards.
  EXPECT_EQ(c.AddSingleLogger(std::move(renamed), &kept), 1);
  EXPECT_EQ(kept, c.GetLoggerSystem(1)->GetLogger(2));
  EXPECT_EQ(kept->LoggerName(), "Renamed");
  EXPECT_EQ(c.LoggerCount(), 4);
  // The active logger is one for all systems.
  c.SetActiveLogger(kept);
  EXPECT_EQ(c.ActiveLogger(), kept);
  // Activating a logger in system 2 must clear the flag of the one in system 1.
  c.SetActiveLogger(c.GetLoggerSystem(2)->GetLogger(1));
  EXPECT_FALSE(kept->ActiveReading);
  EXPECT_EQ(c.LoggerToSystemID(kept), 1);
  // This was the only logger of system 2, so the system goes with it and the count drops from 3 to
  // 2.
  c.RemoveSingleLogger(c.GetLoggerSystem(2)->GetLogger(1));
  EXPECT_EQ(c.Count(), 2);
  // Cleared first, so that the true value checked below can only come from RemoveAll.
  c.SuchFlag = false;
  c.RemoveAll();
  EXPECT_EQ(c.Count(), 0);
  EXPECT_TRUE(c.SuchFlag);  // nothing left: search again
}

TEST(LoggerSystemCollection, DataSourcesKeepTheirIdWhenOthersGo) {
  TLoggerSystemCollection c{TLoggerSystemCollection::Empty{}};
  for (int i = 0; i < 3; ++i) c.AddDataSource(std::make_unique<TLoggerDataSource>());
  TLoggerDataSource* third = c.GetLoggerDataSource(3);
  // Only distances from the first id are checked, so the test does not depend on the number at
  // which ids start.
  const int first = c.DataSourceId(c.GetLoggerDataSource(1));
  EXPECT_EQ(c.DataSourceId(third), first + 2);
  c.RemoveDataSource(c.GetLoggerDataSource(1));
  // Positions close up and ids do not: the third source moves to position 2 but keeps its id.
  EXPECT_EQ(c.GetLoggerDataSource(2), third);
  EXPECT_EQ(c.DataSourceId(third), first + 2);
  EXPECT_EQ(c.DataSourceById(first + 2), third);
  EXPECT_EQ(c.DataSourceById(first), nullptr);
  EXPECT_EQ(c.GetLoggerDataSource(3), nullptr);
}

// The default constructor of the collection reads the global ParamHandler, so each test calls Open
// before it creates one. The collection is local to the test body and is gone before TearDown
// deletes the handler.
class CollectionFromSettings : public ::testing::Test {
 protected:
  // Meant for one call per test, because TearDown deletes a single handler.
  void Open(const std::string& ini) {
    WriteBytes(home.File("Telvano.Ini"), "[COM]\r\n" + ini);
    ParamHandler = new TParamHandler(home.File("Telvano.Ini"));
    // The sink has to be in place before the collection exists, since ports are opened, and
    // failures reported, during its construction.
    SetCommEventSink(events.Sink());
  }
  void TearDown() override {
    // The sink leads to the events member, which dies with the fixture, so it is detached here.
    SetCommEventSink({});
    delete ParamHandler;
    ParamHandler = nullptr;
    SetPortEnumerator({});
  }
  TempFolder home;
  EventRecorder events;
};

TEST_F(CollectionFromSettings, NoConfiguredPortNoDataSource) {
  Open("Serial Communication=1\r\nTCP Communication=1\r\n");
  TLoggerSystemCollection c;
  EXPECT_EQ(c.DataSourceCount(), 0);
  EXPECT_EQ(c.Count(), 0);
  EXPECT_TRUE(c.SuchFlag);
}

TEST_F(CollectionFromSettings, AnAtmelPortRunsAt38400Whatever) {
  // Declared before the collection and therefore destroyed after it, so the simulated port
  // outlives the data source using it.
  loggersim::LoggerSim sim;
  sim.AddLogger(simfix::Ldd("basic.LDD"));
  simfix::MapPort(7, sim.StartPty(), kPortAtmel);
  Open("Serial Communication=1\r\nWINCOM_PORT=7,x,\r\nWINCOMBAUD7=115200\r\nCHARSENDDELAY=0\r\n");
  TLoggerSystemCollection c;
  ASSERT_EQ(c.DataSourceCount(), 1);
  // The configured 115200 loses to the port kind, both in the data source and in the rate the
  // simulator sees.
  EXPECT_EQ(DataSourceCOMBaud(c.GetLoggerDataSource(1)), 38400);
  EXPECT_EQ(sim.PortRate(), 38400);
  EXPECT_EQ(events.Count(1046, 6001), 0u);
}

TEST_F(CollectionFromSettings, APortThatDoesNotOpenIsKeptAndReported) {
  SetPortMap({{9, "/nonexistent/tty"}});
  Open("Serial Communication=1\r\nWINCOM_PORT=9\r\n");
  TLoggerSystemCollection c;
  EXPECT_EQ(c.DataSourceCount(), 1);
  // The last number of the event is the configured port, 9.
  EXPECT_EQ(events.Events(), (std::vector<RecordedEvent>{{1046, 6001, 9}}));
}

TEST_F(CollectionFromSettings, SocketsOnlyForTheAddressesInUse) {
  Open("Serial Communication=0\r\nTCP Communication=1\r\n"
       "TCP IP Adresses=127.0.0.1,127.0.0.2,127.0.0.3,127.0.0.4\r\nTCP Usage=1,0,1,1\r\n"
       "TCP Port=5890,5891,5892,\r\n");
  TLoggerSystemCollection c;
  // The fourth slot lies past the port list: the default port its row shows.
  ASSERT_EQ(c.DataSourceCount(), 3);
  const char* const want[][2] = {{"TCP 127.0.0.1", "5890"}, {"TCP 127.0.0.3", "5892"}, {"TCP 127.0.0.4", "5890"}};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(DataSourceCommName(c.GetLoggerDataSource(i)), want[i - 1][0]);
    auto* tcp = dynamic_cast<TTcpCom*>(dynamic_cast<TLDataSourceComm*>(c.GetLoggerDataSource(i))->fComm.get());
    ASSERT_NE(tcp, nullptr);
    EXPECT_EQ(tcp->Port, want[i - 1][1]);
  }
}

// An empty port field is a slot without a port: no link.
TEST_F(CollectionFromSettings, AnEmptyPortFieldOpensNoLink) {
  Open("Serial Communication=0\r\nTCP Communication=1\r\n"
       "TCP IP Adresses=127.0.0.1,127.0.0.2\r\nTCP Usage=1,1\r\nTCP Port=,5891,\r\n");
  TLoggerSystemCollection c;
  // The second slot keeps its own port 5891 although the first one is skipped.
  ASSERT_EQ(c.DataSourceCount(), 1);
  EXPECT_EQ(DataSourceCommName(c.GetLoggerDataSource(1)), "TCP 127.0.0.2");
}


}  // namespace LoggerSystemTestFile
