/*
 * Evaluates a formula text by recursive descent over a value stack. AnalyzeExpression resets the
 * state and loads the first token; Expression, Term, Factor and Primary then call each other from
 * loosest to tightest binding, with eToken holding the next unread token. Operands are pushed on
 * eStack, and Apply replaces the top two by their result, so a valid formula ends with one value.
 * Names are looked up lower-cased in eIdentList, then through OnGetIdentValue. Errors leave by
 * exception from RaiseExprError. One object holds one evaluation at a time, so a callback must not
 * start another on it.
 */
#include "settings/StZorqExpression.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <stdexcept>

namespace {

// Deeply nested formulas from a board file must not exhaust the stack. A
// formula may nest 256 parentheses; each costs two levels of the descent
// (expression and factor), and the formula itself two more.
constexpr int kMaxParentheses = 256;
// This gives 514. A sign, "!", "~" or "^" also costs one level, because Factor is entered again
// for its operand; a nested function argument costs two, like a parenthesis.
constexpr int kMaxNesting = 2 * kMaxParentheses + 2;

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerText(const std::string& s) {
  std::string r = s;
  for (char& c : r) c = LowerAscii(c);
  return r;
}

// Operator characters a quoted part of a name may carry.
bool IsQuotedNameChar(char c) {
  switch (c) {
    case '!': case '&': case '(': case ')': case '*': case '+': case ',': case '-':
    case '/': case '<': case '=': case '>': case '^': case '|': case '~':
      return true;
    default:
      return false;
  }
}

// Digits, at most one decimal separator, optional exponent with sign; the
// whole text must be used.
bool StZorqExpressionReadNumber(const std::string& text, Extended& value) {
  // The shape is checked by hand first because from_chars would also take a leading minus, "inf"
  // or "nan", and would stop quietly at a bad tail. "1e+" fails here for want of exponent digits.
  size_t i = 0, n = text.size();
  size_t mantissaDigits = 0;
  while (i < n && IsDigit(text[i])) { ++i; ++mantissaDigits; }
  if (i < n && text[i] == TStZorqExpression::DecimalSeparator) {
    ++i;
    while (i < n && IsDigit(text[i])) { ++i; ++mantissaDigits; }
  }
  if (mantissaDigits == 0) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < n && IsDigit(text[i])) { ++i; ++expDigits; }
    if (expDigits == 0) return false;
  }
  if (i != n) return false;
  long double v = 0;
  auto res = std::from_chars(text.data(), text.data() + n, v, std::chars_format::general);
  // A well-formed number can still be out of range, such as 1e5000; from_chars then reports an
  // error and the caller raises 151.
  if (res.ec != std::errc() || res.ptr != text.data() + n) return false;
  value = v;
  return true;
}

// Rounds half to even; false when the result does not fit 64 bits.
bool RoundToInt64(Extended v, long long& out) {
  // In the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
  Extended r = std::nearbyint(v);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  constexpr Extended limit = 9223372036854775808.0L;
  // The bounds differ on purpose: -2^63 itself fits, +2^63 does not. NaN and infinities are
  // refused before the cast, which would be undefined for them.
  if (!std::isfinite(r) || r >= limit || r < -limit) return false;
  out = static_cast<long long>(r);
  return true;
}

}  // namespace

// ---------------------------------------------------------------- errors

std::string EExpressionError::MessageOf(int code) {
  switch (code) {
    case 150: return "Empty expression";
    case 151: return "Error in floating point number";
    case 152: return "Unknown character";
    case 153: return "Expected function, number, sign, or (";
    case 154: return "Numeric error";
    case 155: return "Invalid expression";
    case 157: return "Unknown function identifier";
    case 158: return "Left parenthesis expected";
    case 159: return "Right parenthesis expected";
    case 160: return "List separator expected";
    case 161: return "Duplicate identifier";
    default: return {};
  }
}

EExpressionError::EExpressionError(int code, int column)
    : std::runtime_error(MessageOf(code)), FCode(code), FColumn(column) {}

// ---------------------------------------------------------------- set-up

TStZorqExpression::TStZorqExpression() { AddInternalFunctions(); }

// Does not return, so code after a call may rely on the tested condition. eDepth stays as it was;
// the next AnalyzeExpression resets it.
void TStZorqExpression::RaiseExprError(int code, int column) {
  eStack.clear();
  FLastError = code;
  throw EExpressionError(code, column);
}

// The name must already be lower-cased. The pointer refers into eIdentList, so it must not be kept
// across an addition.
const TStIdentRec* TStZorqExpression::FindIdent(const std::string& lowerName) const {
  for (const auto& r : eIdentList)
    if (r.Name == lowerName) return &r;
  return nullptr;
}

void TStZorqExpression::AddIdent(TStIdentRec rec) {
  rec.Name = LowerText(rec.Name);
  // Names are looked up lower-cased, so a case variant would never be reached.
  if (FindIdent(rec.Name)) RaiseExprError(161, 0);
  eIdentList.push_back(std::move(rec));
  // The event stays silent while the built-in functions are being added.
  if (!eBusyFlag && OnAddIdentifier) OnAddIdentifier(*this);
}

void TStZorqExpression::AddConstant(const std::string& name, Extended value) {
  TStIdentRec r;
  r.Name = name;
  r.Kind = TStIdentRec::ikConstant;
  r.Value = value;
  AddIdent(std::move(r));
}

// Every function is stored in the three-argument form, so CallIdentifier needs one call path only;
// the wrappers below ignore the surplus arguments. params must be 0 to 3, the room CallIdentifier
// has for arguments.
void TStZorqExpression::AddFunction(const std::string& name, int params, TStFunction3 f) {
  TStIdentRec r;
  r.Name = name;
  r.Kind = TStIdentRec::ikFunction;
  r.ParamCount = params;
  r.Func = std::move(f);
  AddIdent(std::move(r));
}

void TStZorqExpression::AddFunction0Param(const std::string& name, TStFunction0 f) {
  AddFunction(name, 0, [f = std::move(f)](Extended, Extended, Extended) { return f(); });
}

void TStZorqExpression::AddFunction1Param(const std::string& name, TStFunction1 f) {
  AddFunction(name, 1, [f = std::move(f)](Extended a, Extended, Extended) { return f(a); });
}

void TStZorqExpression::AddFunction2Param(const std::string& name, TStFunction2 f) {
  AddFunction(name, 2, [f = std::move(f)](Extended a, Extended b, Extended) { return f(a, b); });
}

void TStZorqExpression::AddFunction3Param(const std::string& name, TStFunction3 f) {
  AddFunction(name, 3, std::move(f));
}

// Drops the built-in functions too. Until names are added again, each identifier goes to
// OnGetIdentValue or raises 157.
void TStZorqExpression::ClearIdentifiers() { eIdentList.clear(); }

// Needs a list without these names: a second run on a filled list raises 161 at "abs".
void TStZorqExpression::AddInternalFunctions() {
  eBusyFlag = true;
  // Clears the flag on leaving the scope, also when AddIdent throws; otherwise later additions
  // would no longer be announced.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{eBusyFlag};

  // The bitwise functions work on the values rounded to 64-bit integers;
  // an operand out of that range fails the call (a numeric error).
  auto toInt = [](Extended v) {
    long long r = 0;
    // Any exception type other than EExpressionError will do here, as CallIdentifier turns it into
    // error 154.
    if (!RoundToInt64(v, r)) throw std::range_error("integer overflow");
    return r;
  };

  AddFunction1Param("abs", [](Extended x) { return std::fabs(x); });
  AddFunction1Param("arctan", [](Extended x) { return std::atan(x); });
  AddFunction1Param("cos", [](Extended x) { return std::cos(x); });
  AddFunction1Param("exp", [](Extended x) { return std::exp(x); });
  // Keeps the sign of the operand: -2.75 gives -0.75.
  AddFunction1Param("frac", [](Extended x) { return x - std::trunc(x); });
  AddFunction1Param("int", [](Extended x) { return std::trunc(x); });
  AddFunction1Param("trunc", [](Extended x) { return std::trunc(x); });
  // Arguments outside a function's domain need no test here: ln of 0 gives an infinity and ln of
  // -1 a NaN, and CallIdentifier refuses both through Checked.
  AddFunction1Param("ln", [](Extended x) { return std::log(x); });
  AddFunction0Param("pi", [] { return std::numbers::pi_v<long double>; });
  AddFunction1Param("round", [](Extended x) { return std::nearbyint(x); });
  AddFunction1Param("sin", [](Extended x) { return std::sin(x); });
  AddFunction1Param("sqr", [](Extended x) { return x * x; });
  AddFunction1Param("sqrt", [](Extended x) { return std::sqrt(x); });
  AddFunction1Param("arccos", [](Extended x) { return std::acos(x); });
  AddFunction1Param("arcsin", [](Extended x) { return std::asin(x); });
  AddFunction2Param("arctan2", [](Extended y, Extended x) { return std::atan2(y, x); });
  AddFunction1Param("tan", [](Extended x) { return std::tan(x); });
  AddFunction1Param("cotan", [](Extended x) { return 1.0L / std::tan(x); });
  AddFunction2Param("hypot", [](Extended x, Extended y) { return std::hypot(x, y); });
  AddFunction1Param("cosh", [](Extended x) { return std::cosh(x); });
  AddFunction1Param("sinh", [](Extended x) { return std::sinh(x); });
  AddFunction1Param("tanh", [](Extended x) { return std::tanh(x); });
  AddFunction1Param("arccosh", [](Extended x) { return std::acosh(x); });
  AddFunction1Param("arcsinh", [](Extended x) { return std::asinh(x); });
  AddFunction1Param("arctanh", [](Extended x) { return std::atanh(x); });
  AddFunction1Param("lnxp1", [](Extended x) { return std::log1p(x); });
  AddFunction1Param("log10", [](Extended x) { return std::log10(x); });
  AddFunction1Param("log2", [](Extended x) { return std::log2(x); });
  // The base comes first: base 2 and value 8 give 3.
  AddFunction2Param("logn", [](Extended base, Extended x) { return std::log(x) / std::log(base); });
  AddFunction1Param("ceil", [](Extended x) { return std::ceil(x); });
  AddFunction1Param("floor", [](Extended x) { return std::floor(x); });
  // Reachable in call form only. A blank does not end a name, so "a AND b" is scanned as one
  // identifier.
  AddFunction2Param("AND", [toInt](Extended a, Extended b) {
    return static_cast<Extended>(toInt(a) & toInt(b));
  });
  AddFunction2Param("OR", [toInt](Extended a, Extended b) {
    return static_cast<Extended>(toInt(a) | toInt(b));
  });
  AddFunction2Param("XOR", [toInt](Extended a, Extended b) {
    return static_cast<Extended>(toInt(a) ^ toInt(b));
  });
  AddFunction1Param("NOT", [toInt](Extended a) { return static_cast<Extended>(~toInt(a)); });
  AddFunction2Param("Min", [](Extended a, Extended b) { return a < b ? a : b; });
  AddFunction2Param("Max", [](Extended a, Extended b) { return a > b ? a : b; });
  // Both branches are evaluated before the call, so an error in the branch that is not chosen,
  // such as a division by zero, still fails the formula.
  AddFunction3Param("If", [](Extended c, Extended a, Extended b) { return c != 0 ? a : b; });
}

// ---------------------------------------------------------------- scanner

void TStZorqExpression::NextChar() {
  // eExprPos counts from 1, and 0 means before the text. Beyond the end eCurChar is '\0', which
  // GetToken reports as ssEol.
  ++eExprPos;
  eCurChar = (eExprPos >= 1 && eExprPos <= static_cast<int>(FExpression.size()))
                 ? FExpression[eExprPos - 1]
                 : '\0';
}

void TStZorqExpression::GetToken() {
  while (eCurChar == ' ' || eCurChar == '\t') NextChar();
  // Errors are to point at the start of the token, so the position is taken after the blanks and
  // before any character is consumed.
  FErrorPos = eExprPos;
  eTokenStr.clear();
  if (eCurChar == '\0') {
    eToken = ssEol;
    return;
  }

  if (IsAsciiLetter(eCurChar) || eCurChar == '_') {
    // Quotes may open and close inside a name but cannot start one. They are dropped while the
    // operator characters between them are kept: n"(a+b)"_1 becomes the name n(a+b)_1.
    bool quoted = false;
    for (;;) {
      char c = eCurChar;
      if (c == '"') {
        quoted = !quoted;
      } else if (c != '\0' &&
                 (IsAsciiLetter(c) || IsDigit(c) || c == '_' || c == ' ' ||
                  (quoted && IsQuotedNameChar(c)))) {
        eTokenStr.push_back(LowerAscii(c));
      } else {
        break;
      }
      NextChar();
    }
    eToken = ssIdent;
    return;
  }

  if (IsDigit(eCurChar) || eCurChar == DecimalSeparator) {
    // Token values serve as scanner states. For 2e-3 the digit stays in ssInNum, "e" leads to
    // ssInSign and "-" to ssInExp. Repeated separators pass here and are refused later by
    // StZorqExpressionReadNumber.
    TStToken state = ssInNum;
    for (;;) {
      char c = eCurChar;
      if (state == ssInNum) {
        if (IsDigit(c) || c == DecimalSeparator) {
          eTokenStr.push_back(c);
        } else if (c == 'e' || c == 'E') {
          eTokenStr.push_back(c);
          state = ssInSign;
        } else {
          break;
        }
      } else if (state == ssInSign) {
        if (c == '+' || c == '-' || IsDigit(c)) {
          eTokenStr.push_back(c);
          state = ssInExp;
        } else {
          RaiseExprError(151);
        }
      } else {  // ssInExp
        if (IsDigit(c)) eTokenStr.push_back(c);
        else break;
      }
      NextChar();
    }
    eToken = ssNum;
    return;
  }

  char c = eCurChar;
  // Moves on before the switch, so that eCurChar is the possible second character of an operator
  // such as ">=" or "||".
  NextChar();
  switch (c) {
    case '(': eToken = ssLPar; break;
    case ')': eToken = ssRPar; break;
    case ListSeparator: eToken = ssComma; break;
    case '+': eToken = ssPlus; break;
    case '-': eToken = ssMinus; break;
    case '*': eToken = ssTimes; break;
    case '/': eToken = ssDiv; break;
    case '^': eToken = ssPower; break;
    case '!': eToken = ssNotLogical; break;
    case '~': eToken = ssNotBinary; break;
    case '=':
      // "=" and "==" give the same token. Inequality is written "<>"; "!" is a prefix operator
      // only.
      eToken = ssEqual;
      if (eCurChar == '=') NextChar();
      break;
    case '>':
      eToken = ssBigger;
      if (eCurChar == '=') { eToken = ssBiggerOrEqual; NextChar(); }
      break;
    case '<':
      eToken = ssSmaller;
      if (eCurChar == '=') { eToken = ssSmallerOrEqual; NextChar(); }
      else if (eCurChar == '>') { eToken = ssUnEqual; NextChar(); }
      break;
    case '|':
      eToken = ssOr;
      if (eCurChar == '|') { eToken = ssOrLogical; NextChar(); }
      break;
    case '&':
      eToken = ssAnd;
      if (eCurChar == '&') { eToken = ssAndLogical; NextChar(); }
      break;
    default:
      RaiseExprError(152);
  }
}

// ---------------------------------------------------------------- evaluation

void TStZorqExpression::Push(Extended v) { eStack.push_back(v); }

Extended TStZorqExpression::Pop() {
  if (eStack.empty()) RaiseExprError(155);
  Extended v = eStack.back();
  eStack.pop_back();
  return v;
}

// Turns overflow and undefined results into error 154, so that no infinity or NaN from an operator
// or function enters later steps.
Extended TStZorqExpression::Checked(Extended v) {
  if (!std::isfinite(v)) RaiseExprError(154);
  return v;
}

long long TStZorqExpression::ToInt64(Extended v) {
  long long r = 0;
  if (!RoundToInt64(v, r)) RaiseExprError(154);
  return r;
}

void TStZorqExpression::Apply(TStToken op) {
  // The right operand was pushed last and so comes off first; swapping these two lines would turn
  // 7-3 into -4.
  Extended rhs = Pop();
  Extended lhs = Pop();
  Extended r = 0;
  switch (op) {
    case ssPlus: r = lhs + rhs; break;
    case ssMinus: r = lhs - rhs; break;
    case ssTimes: r = lhs * rhs; break;
    case ssDiv:
      if (rhs == 0) RaiseExprError(154);
      r = lhs / rhs;
      break;
    // A negative base with a fractional exponent gives NaN, which Checked below reports as 154.
    case ssPower: r = std::pow(lhs, rhs); break;
    // Comparisons are exact, without a tolerance, and give the number 1 or 0, so (3>2)*5 is 5.
    case ssBiggerOrEqual: r = lhs >= rhs ? 1 : 0; break;
    case ssSmallerOrEqual: r = lhs <= rhs ? 1 : 0; break;
    case ssUnEqual: r = lhs != rhs ? 1 : 0; break;
    case ssEqual: r = lhs == rhs ? 1 : 0; break;
    case ssBigger: r = lhs > rhs ? 1 : 0; break;
    case ssSmaller: r = lhs < rhs ? 1 : 0; break;
    // Both operands are already evaluated, so there is no short circuit: 1||1/0 raises 154.
    case ssOrLogical: r = (lhs != 0 || rhs != 0) ? 1 : 0; break;
    case ssAndLogical: r = (lhs != 0 && rhs != 0) ? 1 : 0; break;
    // The operands are rounded to integers first: 6|1 is 7, and 2.5&3 is 2&3, which is 2.
    case ssOr: r = static_cast<Extended>(ToInt64(lhs) | ToInt64(rhs)); break;
    case ssAnd: r = static_cast<Extended>(ToInt64(lhs) & ToInt64(rhs)); break;
    default: RaiseExprError(155);
  }
  Push(Checked(r));
}

// Sums, comparisons, "|", "||" and "&&" share one precedence level and group from the left. So
// 1>0+5 is (1>0)+5, which is 6, and 2>1&&3>2 is ((2>1)&&3)>2, which is 0. Formulas need
// parentheses for any other grouping.
void TStZorqExpression::Expression() {
  if (++eDepth > kMaxNesting) RaiseExprError(155);
  Term();
  for (;;) {
    // Kept because GetToken overwrites eToken before Apply needs the operator.
    TStToken op = eToken;
    switch (op) {
      case ssBiggerOrEqual: case ssSmallerOrEqual: case ssUnEqual: case ssOrLogical:
      case ssAndLogical: case ssPlus: case ssMinus: case ssEqual: case ssBigger:
      case ssSmaller: case ssOr:
        GetToken();
        Term();
        Apply(op);
        continue;
      default:
        break;
    }
    // Reached on any token that is not an operator of this level. Whether it may stand there is
    // for the caller to decide: a parenthesis, an argument list or the end of the text.
    break;
  }
  --eDepth;
}

// "&" binds as tightly as "*" and "/", so 2+6&3 is 2+(6&3), which is 4. Equal operators group from
// the left: 8/2*3 is 12.
void TStZorqExpression::Term() {
  Factor();
  while (eToken == ssTimes || eToken == ssDiv || eToken == ssAnd) {
    TStToken op = eToken;
    GetToken();
    Factor();
    Apply(op);
  }
}

void TStZorqExpression::Factor() {
  if (++eDepth > kMaxNesting) RaiseExprError(155);
  Primary();
  if (eToken == ssPower) {
    GetToken();
    // Calling itself for the exponent makes powers group from the right: 2^3^2 is 2^9, which is
    // 512.
    Factor();
    Apply(ssPower);
  }
  --eDepth;
}

// On return one more value is on the stack and eToken is the token after the operand; the levels
// above depend on both.
void TStZorqExpression::Primary() {
  switch (eToken) {
    case ssNum: {
      std::string text = eTokenStr;
      if (!text.empty() && text[0] == DecimalSeparator) text.insert(text.begin(), '0');
      Extended v = 0;
      if (!StZorqExpressionReadNumber(text, v)) RaiseExprError(151);
      Push(v);
      GetToken();
      break;
    }
    case ssIdent: {
      // A copy is needed, as GetToken clears eTokenStr while CallIdentifier still uses the name.
      std::string name = eTokenStr;
      CallIdentifier(name);
      break;
    }
    case ssLPar:
      GetToken();
      Expression();
      if (eToken != ssRPar) RaiseExprError(155);
      GetToken();
      break;
    case ssPlus:
    case ssMinus:
    case ssNotLogical:
    case ssNotBinary: {
      TStToken op = eToken;
      GetToken();
      // Takes a whole Factor, so a sign applies after a power: -2^2 is -4. The same path allows a
      // signed exponent, and 2^-1 is 0.5.
      Factor();
      Extended v = Pop();
      switch (op) {
        case ssMinus: v = -v; break;
        case ssNotLogical: v = (v == 0) ? 1 : 0; break;
        case ssNotBinary: v = static_cast<Extended>(~ToInt64(v)); break;
        default: break;
      }
      Push(v);
      break;
    }
    default:
      RaiseExprError(153);
  }
}

// A name in the list wins over OnGetIdentValue, so the callback is asked only for names that were
// not added.
void TStZorqExpression::CallIdentifier(const std::string& name) {
  const TStIdentRec* rec = FindIdent(name);
  if (!rec) {
    if (!OnGetIdentValue) RaiseExprError(157);
    Extended v = 0;
    // Called before the next token is read, so FErrorPos still points at the name if the callback
    // raises an error.
    OnGetIdentValue(*this, name, v);
    Push(v);
    GetToken();
    return;
  }
  if (rec->Kind == TStIdentRec::ikConstant) {
    Push(rec->Value);
    GetToken();
    return;
  }
  // The record may move when a callback adds identifiers; keep a copy.
  TStFunction3 func = rec->Func;
  int params = rec->ParamCount;
  Extended args[3] = {0, 0, 0};
  GetToken();
  // A function without parameters is written without parentheses: after "pi" a "(" is left unread
  // and ends in error 155.
  if (params > 0) {
    if (eToken != ssLPar) RaiseExprError(158);
    for (int i = 0; i < params; ++i) {
      // Steps over the "(" on the first pass and over the list separator on later ones. Too few
      // arguments raise 160, too many 159.
      GetToken();
      Expression();
      if (i + 1 < params && eToken != ssComma) RaiseExprError(160);
    }
    if (eToken != ssRPar) RaiseExprError(159);
    // The last argument lies on top of the stack, so the array is filled from its end.
    for (int i = params - 1; i >= 0; --i) args[i] = Pop();
    GetToken();
  }
  Extended r = 0;
  try {
    // An EExpressionError keeps its own code; whatever else a function throws becomes a numeric
    // error.
    r = func(args[0], args[1], args[2]);
  } catch (const EExpressionError&) {
    throw;
  } catch (...) {
    RaiseExprError(154);
  }
  Push(Checked(r));
}

Extended TStZorqExpression::AnalyzeExpression() {
  FLastError = 0;
  FErrorPos = 0;
  // Catches only a text of length zero. A text of blanks gets as far as Primary and raises 153.
  if (FExpression.empty()) RaiseExprError(150, 0);
  eStack.clear();
  // An error skips the decrements in Expression and Factor, so the depth left by a failed formula
  // must not carry over.
  eDepth = 0;
  eExprPos = 0;
  // NextChar must load the first character before GetToken looks at it, and the parser expects its
  // first token to be ready.
  NextChar();
  GetToken();
  Expression();
  // Text left after a complete formula, as in "2 3" or "(1))", ends here.
  if (eToken != ssEol || eStack.size() != 1) RaiseExprError(155);
  Extended v = eStack.back();
  eStack.clear();
  return v;
}

int TStZorqExpression::EvaluateAsInteger() {
  // The range is tested after rounding half to even, so 2.5 gives 2 and a value just above the
  // largest int may still round into range.
  Extended v = std::nearbyint(AnalyzeExpression());
  if (v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
    RaiseExprError(154);
  return static_cast<int>(v);
}

std::string TStZorqExpression::EvaluateAsText() {
  // The platform's general format: 15 significant digits, no trailing
  // zeros, exponent form below 1E-4 and from 1E15 on, "." as separator.
  Extended v = AnalyzeExpression();
  if (v == 0) return "0";
  char buf[64];
  // One digit before the point and 14 after it make the 15. Rounding here, before the exponent is
  // read, lets 999999999999999.9 come out as 1E15.
  std::snprintf(buf, sizeof buf, "%.14Le", v);
  std::string s = buf;
  size_t e = s.find('e');
  int exponent = std::stoi(s.substr(e + 1));
  std::string mant = s.substr(0, e);
  bool negative = mant[0] == '-';
  if (negative) mant.erase(0, 1);
  // Collecting only the digits also drops the decimal mark, which snprintf takes from the locale.
  // For 1234.5 this leaves 12345 with exponent 3.
  std::string digits;
  for (char c : mant)
    if (IsDigit(c)) digits.push_back(c);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out;
  // 0.00001 has exponent -5 and becomes 1E-5.
  if (exponent >= 15 || exponent < -4) {
    out = digits.substr(0, 1);
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(exponent);
  } else if (exponent < 0) {
    // 0.00123 has digits 123 and exponent -3, so two zeros go in between.
    out = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else {
    // 1234.5 has four integer digits and is split after them; 1200 has only the digits 12 and is
    // filled up with two zeros.
    size_t intLen = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intLen) {
      out = digits + std::string(intLen - digits.size(), '0');
    } else {
      out = digits.substr(0, intLen) + "." + digits.substr(intLen);
    }
  }
  return negative ? "-" + out : out;
}
