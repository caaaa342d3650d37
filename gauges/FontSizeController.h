#pragma once
// Scales every font of an instrument with the instrument's size: each font
// keeps its size at the control's first layout, and later layouts set it to
// that size times how much the control has grown or shrunk.
//
// The fonts are found by explicit registration: a control lists the fonts it
// owns and descends into its settings objects, which list theirs, at any
// depth. The font-size controller itself is never searched.
#include <memory>
#include <string>
#include <vector>

#include "gauges/GaugeFont.h"

class TFontRegistry;

// Anything that owns fonts or objects that do.
class TFontSource {
 public:
  virtual ~TFontSource() = default;
  virtual void ListFonts(TFontRegistry& registry) = 0;
};

class TFontRegistry {
 public:
  void Add(const std::string& name, TGaugeFont& font);
  void Descend(TFontSource& source);

  std::vector<TGaugeFont*> Fonts;
  std::vector<std::string> Names;
};

// Collects the font objects reachable from an object (the property manager
// of the design).
class TPropMan {
 public:
  // With ReInit the lists start empty. Returns the number found.
  int GetFonts(TFontSource& aObject, std::vector<TGaugeFont*>& fonts, std::vector<std::string>& names, bool ReInit);
  TFontSource* CurObject = nullptr;
};

// The control whose fonts are scaled.
class TFontSizeTarget : public TFontSource {
 public:
  virtual int ControlWidth() const = 0;
  virtual int ControlHeight() const = 0;
  virtual int ControlClientWidth() const { return ControlWidth(); }
  virtual int ControlClientHeight() const { return ControlHeight(); }
};

struct TFontSizeData {
  bool Enabled = true;
  double CorrFactor = 1.0;
  int InitFontSize = 0;
  int MaxFontSize = 0;
  int MinFontSize = 0;
  std::string FontPropertyName;
  TGaugeFont* Font = nullptr;  // not owned
};

class TFontSizeController : public TFontSource {
 public:
  // With a control: its client size is the initial size and every font
  // found on it is added. Without one the controller stays empty.
  explicit TFontSizeController(TFontSizeTarget* AOwner);

  // −1 for no font; otherwise the index of its new data.
  int AddFont(TGaugeFont* AFont, const std::string& propertyName = {});
  void ResizeFonts();
  // The size `font` had when it was added, or its size now when this
  // controller does not scale it.
  int InitialSize(const TGaugeFont& font) const;

  void SetControlAllFonts(bool v) { ControlAllFonts = v; }
  void SetCorrFactor(double v) { CorrFactor = v; }
  void SetMinFontSize(int v) { MinFontSize = v; }
  void SetMaxFontSize(int v) { MaxFontSize = v; }

  // The fonts it controls (so that a search that meets the controller
  // would find them twice; the search skips it).
  void ListFonts(TFontRegistry& registry) override;

  TPropMan PropMan;
  bool ControlAllFonts = false;
  double CorrFactor = 1.0;
  int MinFontSize = 0;
  int MaxFontSize = 0;
  std::vector<std::unique_ptr<TFontSizeData>> FontList;
  TFontSizeTarget* Parent = nullptr;
  int InitWidth = 0;
  int InitHeight = 0;
};
