#pragma once
// The formula evaluator behind computed instrument values: one pass over the
// text, extended precision, an operand stack, a table of named constants and
// functions, and a callback for any other name. Callers turn channel
// references into identifiers and supply their values as constants or
// through OnGetIdentValue. Texts are Windows-1252 bytes.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using Extended = long double;

// Raised for every parse and evaluation failure; carries the error code
// (150..161) and the 1-based column where the offending token starts.
class EExpressionError : public std::runtime_error {
 public:
  EExpressionError(int code, int column);
  int ErrorCode() const { return FCode; }
  int ErrorColumn() const { return FColumn; }
  // The message belonging to a code, empty for unknown codes.
  static std::string MessageOf(int code);

 private:
  int FCode;
  int FColumn;
};

enum TStToken {
  ssStart, ssInIdent, ssInNum, ssInSign, ssInExp, ssEol, ssNum, ssIdent,
  ssBiggerOrEqual, ssSmallerOrEqual, ssUnEqual, ssOrLogical, ssAndLogical,
  ssLPar, ssRPar, ssComma, ssPlus, ssMinus, ssTimes, ssDiv, ssEqual, ssBigger,
  ssSmaller, ssOr, ssAnd, ssNotLogical, ssNotBinary, ssPower
};

using TStFunction0 = std::function<Extended()>;
using TStFunction1 = std::function<Extended(Extended)>;
using TStFunction2 = std::function<Extended(Extended, Extended)>;
using TStFunction3 = std::function<Extended(Extended, Extended, Extended)>;

struct TStIdentRec {
  enum TKind { ikConstant, ikFunction };
  std::string Name;  // lower-cased
  TKind Kind = ikConstant;
  int ParamCount = 0;
  Extended Value = 0;
  // Every function is kept in its three-argument form; unused arguments are 0.
  TStFunction3 Func;
};

class TStZorqExpression {
 public:
  using TNotifyEvent = std::function<void(TStZorqExpression& sender)>;
  using TGetIdentValueEvent =
      std::function<void(TStZorqExpression& sender, const std::string& ident, Extended& value)>;

  TStZorqExpression();
  TStZorqExpression(const TStZorqExpression&) = delete;
  TStZorqExpression& operator=(const TStZorqExpression&) = delete;

  // Evaluates Expression; raises EExpressionError on failure.
  Extended AnalyzeExpression();
  int EvaluateAsInteger();
  std::string EvaluateAsText();

  void AddConstant(const std::string& name, Extended value);
  void AddFunction0Param(const std::string& name, TStFunction0 f);
  void AddFunction1Param(const std::string& name, TStFunction1 f);
  void AddFunction2Param(const std::string& name, TStFunction2 f);
  void AddFunction3Param(const std::string& name, TStFunction3 f);
  void AddInternalFunctions();
  void ClearIdentifiers();

  const std::string& Expression() const { return FExpression; }
  void SetExpression(const std::string& text) { FExpression = text; }
  int LastError() const { return FLastError; }
  int ErrorPos() const { return FErrorPos; }
  const std::vector<TStIdentRec>& Identifiers() const { return eIdentList; }

  TNotifyEvent OnAddIdentifier;
  TGetIdentValueEvent OnGetIdentValue;

  // Program-wide number format of formulas.
  static constexpr char DecimalSeparator = '.';
  static constexpr char ListSeparator = ',';

 private:
  void AddIdent(TStIdentRec rec);
  void AddFunction(const std::string& name, int params, TStFunction3 f);
  [[noreturn]] void RaiseExprError(int code, int column);
  [[noreturn]] void RaiseExprError(int code) { RaiseExprError(code, FErrorPos); }
  void NextChar();
  void GetToken();
  void Expression();
  void Term();
  void Factor();
  void Primary();
  void CallIdentifier(const std::string& name);
  void Apply(TStToken op);
  Extended Pop();
  void Push(Extended v);
  Extended Checked(Extended v);
  long long ToInt64(Extended v);
  const TStIdentRec* FindIdent(const std::string& lowerName) const;

  int FLastError = 0;
  int FErrorPos = 0;
  std::string FExpression;
  bool eBusyFlag = false;
  char eCurChar = 0;
  int eExprPos = 0;
  int eDepth = 0;
  std::vector<TStIdentRec> eIdentList;
  std::vector<Extended> eStack;
  TStToken eToken = ssStart;
  std::string eTokenStr;
};
