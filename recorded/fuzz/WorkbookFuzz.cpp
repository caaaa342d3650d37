// libFuzzer target: any bytes as a workbook file must open or be refused
// without a crash; a workbook that opens answers every cell with text.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/UiService.h"
#include "recorded/Excel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static platform::NullUi ui;
  platform::SetUi(&ui);
  char path[] = "/tmp/fuzz-workbook-XXXXXX";
  const int fd = mkstemp(path);
  if (fd < 0) std::abort();
  if (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size)) std::abort();
  close(fd);
  {
    TExcel excel;
    excel.AddWorkBook(path);
    if (excel.HasWorkBook()) {
      excel.SetActiveSheetByName("LDD");
      for (int row = 1; row <= 64; ++row)
        for (int col = 1; col <= 8; ++col) (void)excel.Cells(row, col);
    }
  }
  unlink(path);
  return 0;
}
