/*
 * Turns the texts of the single-parameter dialog into a numeric parameter and hands it to the
 * device data source. AskSingleParameter runs the installed dialog and converts its fields with
 * SingleParameterOf, and SendSingleParameter passes the result on.
 */
#include "comm/SingleParameter.h"

#include "comm/LoggerDataSource.h"
#include "settings/TextHelpers.h"
#include "settings/TextTrim.h"

#include <algorithm>
#include <mutex>

namespace {

std::mutex gDialogLock;
std::function<bool(QWidget*, TSingleParameterFields&)> gDialog;

// Out-of-range input is clamped, not rejected: "300" gives 255.
int ByteField(const std::string& text) { return std::clamp(TextToInt(Trim(text)), 0, 255); }

}  // namespace

TSingleParameter SingleParameterOf(const TSingleParameterFields& fields) {
  TSingleParameter p;
  // Clamping keeps the code within the group list: position -1 counts as 0 and gives 256, while
  // position 2 gives 768 (0x300).
  const int position = std::clamp(fields.GroupPosition, 0, static_cast<int>(kSingleParameterGroups.size()) - 1);
  p.Group = (position + 1) * 256;
  p.GroupIndex = ByteField(fields.GroupIndex);
  p.Row = ByteField(fields.Row);
  p.Entry = ByteField(fields.Entry);
  p.Value = fields.Value;
  return p;
}

void SetSingleParameterDialog(std::function<bool(QWidget*, TSingleParameterFields&)> dialog) {
  std::lock_guard lock(gDialogLock);
  gDialog = std::move(dialog);
}

std::function<bool(QWidget*, TSingleParameterFields&)> CurrentSingleParameterDialog() {
  std::lock_guard lock(gDialogLock);
  return gDialog;
}

bool AskSingleParameter(QWidget* Owner, int& Group, int& GroupIndex, int& Row, int& Entry, std::string& Value) {
  // The copy lets the dialog run without the lock, so code running inside it can install or query
  // a dialog without a deadlock. With none installed the result is false and the outputs get the
  // presets: 0x300, 0, 1, 1 and an empty value.
  std::function<bool(QWidget*, TSingleParameterFields&)> dialog;
  {
    std::lock_guard lock(gDialogLock);
    dialog = gDialog;
  }
  TSingleParameterFields fields;
  const bool ok = dialog && dialog(Owner, fields);
  const TSingleParameter p = SingleParameterOf(fields);
  Group = p.Group;
  GroupIndex = p.GroupIndex;
  Row = p.Row;
  Entry = p.Entry;
  Value = p.Value;
  return ok;
}

bool SendSingleParameter(TLoggerDataSource& DataSource, int Adresse, const TSingleParameter& Parameter) {
  return DataSource.SendOneSingleParameter(Adresse, Parameter.Group, Parameter.GroupIndex,
                                           std::to_string(Parameter.Row), Parameter.Entry, Parameter.Value);
}
