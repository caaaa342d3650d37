/*
 * Checks a formula evaluator: operators, built-in functions, user-defined names, error codes with
 * their columns, and the integer and text forms of a result. A formula is first stored with
 * SetExpression and then evaluated, and a failure arrives as an EExpressionError whose code is
 * also kept in LastError. Names the evaluator doesn't know can be answered by an event. Several
 * tests keep one evaluator across many formulas, so a failure must not spoil the next evaluation.
 */
#include "settings/StZorqExpression.h"

#include <gtest/gtest.h>

#include <cmath>

namespace StZorqExpressionTestFile {


// Uses a new evaluator for each formula. An evaluation error isn't caught here, so it fails the
// calling test.
Extended Eval(const std::string& formula) {
  TStZorqExpression e;
  e.SetExpression(formula);
  return e.AnalyzeExpression();
}

// Returns the error code the formula raises, 0 when it evaluates.
int ErrorOf(TStZorqExpression& e, const std::string& formula) {
  // Setting the formula stays outside the try block, because errors are expected only from the
  // evaluation. On failure the exception, LastError and the message text must all agree on the
  // code.
  e.SetExpression(formula);
  try {
    e.AnalyzeExpression();
  } catch (const EExpressionError& x) {
    EXPECT_EQ(x.ErrorCode(), e.LastError());
    EXPECT_EQ(std::string(x.what()), EExpressionError::MessageOf(x.ErrorCode()));
    return x.ErrorCode();
  }
  return 0;
}


TEST(StZorqExpression, FormulaTable) {
  // Powers group from the right: 2^3^2 is 2^9 = 512, and -2^2 negates the finished power. "1 < 2 +
  // 3" is (1 < 2) + 3 = 4. "&&" and "||" give 0 or 1, while and(12, 10) works on bits and gives 8.
  struct Case { const char* formula; long double value; } cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"2^3^2", 512},
      {"1 < 2 + 3", 4},          // one precedence level, left to right
      {"3 <> 4", 1},
      {"3 <> 3", 0},
      {"3 == 3", 1},
      {"3 = 4", 0},
      {"2 >= 2", 1},
      {"2 <= 1", 0},
      {"5 & 3", 1},
      {"5 | 2", 7},
      {"6 | 1 * 2", 6},          // "|" binds like "+", "*" first
      {"1 + 2 | 1", 3},          // and shares the level of "+", left to right
      {"6 & 3 + 1", 3},          // "&" binds like "*": (6 & 3) + 1
      {"~0", -1},
      {"!0", 1},
      {"!7", 0},
      {"1 && 0", 0},
      {"1 || 0", 1},
      {".5 + 1", 1.5},
      {"1e3", 1000},
      {"2.5E-1", 0.25},
      {"If(0, 1, 2)", 2},
      {"IF(3, 1, 2)", 1},
      {"min(2, 3)", 2},
      {"MAX(2, 3)", 3},
      {"-2^2", -4},
      {"2^-1", 0.5},
      {"10 - 4 - 3", 3},
      {"12 / 4 / 3", 1},
      {"and(12, 10)", 8},
      {"Or(12, 3)", 15},
      {"xor(6, 3)", 5},
      {"not(0)", -1},
      {"round(2.5)", 2},
      {"round(3.5)", 4},
      {"trunc(-2.7)", -2},
      {"frac(2.75)", 0.75},
      {"int(-2.7)", -2},
      {"sqr(3)", 9},
      {"sqrt(16)", 4},
      {"abs(-3)", 3},
      {"hypot(3, 4)", 5},
      {"logn(2, 8)", 3},
      {"log10(1000)", 3},
      {"log2(8)", 3},
      {"ceil(1.2)", 2},
      {"floor(-1.2)", -2},
      {"exp(0)", 1},
      {"ln(1)", 0},
      {"lnxp1(0)", 0},
      {"cos(0)", 1},
      {"\t1 +\t1", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_NEAR(static_cast<double>(Eval(c.formula)), static_cast<double>(c.value), 1e-12);
  }
  EXPECT_NEAR(static_cast<double>(Eval("pi")), M_PI, 1e-15);
  EXPECT_NEAR(static_cast<double>(Eval("arctan2(1, 1)")), M_PI / 4, 1e-15);
}

// Columns count from 1. A malformed number is reported where it starts, a missing operand one past
// the end: "2 +" has three characters and gives 4. Numeric errors appear after the operand has
// been read, so "1/0" also gives 4. The empty formula has column 0.
TEST(StZorqExpression, ErrorCodesWithTheirColumns) {
  struct Case { const char* formula; int code; int column; } cases[] = {
      {"", 150, 0},
      {"1e+", 151, 1},
      {"1e", 151, 1},
      {"1.2.3", 151, 1},
      {"2 + #", 152, 5},
      {"2 +", 153, 4},
      {"1/0", 154, 4},
      {"ln(0)", 154, 6},
      {"sqrt(-1)", 154, 9},
      {"1 & 1e30", 154, 9},
      {"(1", 155, 3},
      {"1 2", 155, 3},
      {"unknown + 1", 157, 1},
      {"sin+1", 158, 4},
      {"min(2, 3", 159, 9},
      {"min(2 3)", 160, 7},
  };
  TStZorqExpression e;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    EXPECT_EQ(ErrorOf(e, c.formula), c.code);
    EXPECT_EQ(e.ErrorPos(), c.column);
  }
  // A successful start resets the last error.
  EXPECT_EQ(ErrorOf(e, "1"), 0);
  EXPECT_EQ(e.LastError(), 0);
}

// Built-in names such as PI and min are protected like added ones. The refusal has no place in a
// formula, hence column 0, and the first value stays: SPEED*10 is still 1 * 10.
TEST(StZorqExpression, DuplicateNamesAreRefusedWhateverTheirCase) {
  TStZorqExpression e;
  e.AddConstant("Speed", 1);
  for (const char* name : {"Speed", "SPEED", "speed", "PI", "min"}) {
    SCOPED_TRACE(name);
    try {
      e.AddConstant(name, 2);
      ADD_FAILURE() << "no error";
    } catch (const EExpressionError& x) {
      EXPECT_EQ(x.ErrorCode(), 161);
      EXPECT_EQ(x.ErrorColumn(), 0);
      EXPECT_EQ(e.LastError(), 161);
    }
  }
  e.SetExpression("SPEED*10");
  EXPECT_EQ(e.AnalyzeExpression(), 10);
}

// A blank before an operator belongs to the name, so "a " misses the constant "a" and the event
// supplies 5, giving 5 + 1 = 6. Quotes allow characters like "(" and "/" in a name. The event
// receives it in lower case and without the quotes.
TEST(StZorqExpression, NamesKeepBlanksAndQuotedParts) {
  TStZorqExpression e;
  std::vector<std::string> asked;
  e.OnGetIdentValue = [&](TStZorqExpression&, const std::string& ident, Extended& v) {
    asked.push_back(ident);
    v = 5;
  };
  e.AddConstant("a", 100);
  e.SetExpression("a+1");
  EXPECT_EQ(e.AnalyzeExpression(), 101);
  EXPECT_TRUE(asked.empty());

  // "a " with its blank is a different name and goes to the event.
  e.SetExpression("a +1");
  EXPECT_EQ(e.AnalyzeExpression(), 6);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "a ");

  e.SetExpression("2 * Speed\"(km/h)\"");
  EXPECT_EQ(e.AnalyzeExpression(), 10);
  EXPECT_EQ(asked.back(), "speed(km/h)");

  // A character outside the name set ends the name even inside quotes.
  EXPECT_EQ(ErrorOf(e, "oil\"[C]\""), 152);
}

// The event fires once for each of the three added names. The sum is 2 * 2 + 6 = 10.
TEST(StZorqExpression, EventsAndIdentifierLists) {
  TStZorqExpression e;
  int added = 0;
  e.OnAddIdentifier = [&](TStZorqExpression&) { ++added; };
  e.AddConstant("x", 2);
  e.AddFunction1Param("twice", [](Extended v) { return 2 * v; });
  e.AddFunction3Param("sum3", [](Extended a, Extended b, Extended c) { return a + b + c; });
  EXPECT_EQ(added, 3);

  e.SetExpression("twice(x) + sum3(1, 2, 3)");
  EXPECT_EQ(e.AnalyzeExpression(), 10);

  // Clearing also removes the built-in functions, so sin becomes an unknown name until they are
  // registered again.
  e.ClearIdentifiers();
  EXPECT_TRUE(e.Identifiers().empty());
  EXPECT_EQ(ErrorOf(e, "sin(0)"), 157);
  e.AddInternalFunctions();
  EXPECT_EQ(added, 3);  // registering the built-ins fires nothing
  EXPECT_EQ(ErrorOf(e, "sin(0)"), 0);
}

// Integers round halves to even: 2.5 gives 2 and 3.5 gives 4. The text has up to 15 significant
// digits and switches to an exponent at 1E15 and at 1E-5.
TEST(StZorqExpression, IntegerAndTextResults) {
  TStZorqExpression e;
  struct Case { const char* formula; int asInt; const char* asText; } cases[] = {
      {"2.5", 2, "2.5"},
      {"3.5", 4, "3.5"},
      {"-2.5", -2, "-2.5"},
      {"1/3", 0, "0.333333333333333"},
      {"1e15", 0, "1E15"},
      {"123456789012345", 0, "123456789012345"},
      {"0.0001", 0, "0.0001"},
      {"0.00001", 0, "1E-5"},
      {"100", 100, "100"},
      {"0", 0, "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.formula);
    e.SetExpression(c.formula);
    EXPECT_EQ(e.EvaluateAsText(), c.asText);
    // These two results don't fit in 32 bits, so their asInt column is only a filler and is not
    // compared.
    if (std::string(c.formula) != "1e15" && std::string(c.formula) != "123456789012345") {
      EXPECT_EQ(e.EvaluateAsInteger(), c.asInt);
    }
  }
  // An integer result outside 32 bits is a numeric error, not a wrapped value.
  EXPECT_EQ(ErrorOf(e, "1e15"), 0);
  try {
    // Works on the formula left in place by the ErrorOf call above, which evaluates without an
    // error as a floating-point number.
    e.EvaluateAsInteger();
    ADD_FAILURE() << "no error";
  } catch (const EExpressionError& x) {
    EXPECT_EQ(x.ErrorCode(), 154);
  }
}

// Each parenthesis or sign adds a level of nesting, and without a limit a long enough run could
// exhaust the stack.
TEST(StZorqExpression, DeepNestingIsAnErrorNotACrash) {
  TStZorqExpression e;
  EXPECT_EQ(ErrorOf(e, std::string(100000, '(') + "1"), 155);
  EXPECT_EQ(ErrorOf(e, std::string(100000, '-') + "1"), 155);
  EXPECT_EQ(ErrorOf(e, std::string(50, '(') + "1" + std::string(50, ')')), 0);
  // Up to 256 parentheses deep.
  EXPECT_EQ(ErrorOf(e, std::string(256, '(') + "1" + std::string(256, ')')), 0);
  // This formula is balanced, so the 155 can come only from the depth. The unclosed ones above
  // would give the same code for their missing parentheses.
  EXPECT_EQ(ErrorOf(e, std::string(257, '(') + "1" + std::string(257, ')')), 155);
}

}  // namespace StZorqExpressionTestFile
