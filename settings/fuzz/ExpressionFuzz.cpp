// libFuzzer target: any formula text must evaluate or fail with one of the
// evaluator's error codes, never crash; names the evaluator does not know
// get a value through the identifier event.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/StZorqExpression.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStZorqExpression e;
  e.OnGetIdentValue = [](TStZorqExpression&, const std::string& name, Extended& v) {
    v = static_cast<Extended>(name.size());
  };
  e.SetExpression(std::string(reinterpret_cast<const char*>(data), size));
  try {
    (void)e.AnalyzeExpression();
  } catch (const EExpressionError& x) {
    if (x.ErrorCode() < 150 || x.ErrorCode() > 161 || e.LastError() != x.ErrorCode()) std::abort();
  }
  return 0;
}
