#pragma once
// A two-dimensional table (a characteristic map: values over an x and a y
// axis) and its import from a spreadsheet saved as CSV.
#include <stdexcept>
#include <string>
#include <vector>

enum TInterpolationType { itLinear, itLinFill, itSpline, itConst };
enum TSearchDirection { sdLeftToRight, sdRightToLeft };

using TTable2DLine = std::vector<float>;
using TGotValueArray = std::vector<bool>;

// Row 0 holds the x axis in columns 1..., column 0 of rows 1... the y axis,
// the other cells the values; cell (0,0) carries none.
struct TTable2D {
  TInterpolationType InterpolationType = itLinear;
  TSearchDirection SearchDirection = sdLeftToRight;
  std::vector<TTable2DLine> Lines;
  std::vector<TGotValueArray> GotValue;  // per cell: the CSV cell was not empty
};

// A table file that cannot serve as a table (too few rows or columns).
class ETable2DError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A name without extension gets ".CSV". False (with an error line in the log)
// when the file is missing or has no import; only CSV files are imported.
// Raises ETable2DError from ImportCsvTable2D.
bool LoadTable2DFromFile(std::string FileName, TTable2D& Table);
void ImportCsvTable2D(const std::string& FileName, TTable2D& Table);
// The same for the lines of a CSV file (FileName only names it in the log).
void ImportCsvLines(const std::string& FileName, std::vector<std::string> Lines, TTable2D& Table);
void FreeTable2D(TTable2D& Table);
// A blank after every separator, trimmed, one blank in front, so that empty
// cells still count as words.
std::string SpaceAfterSeparator(char Separator, const std::string& Text);
