#pragma once
// Which device description fits a logger, and the marked areas of its
// picture. A device section of "DeviceDef.ini" holds condition lines
// (group.field=value[,operator]) that the logger's setting must all
// satisfy; a device section of "Devices.ini" holds per tree element a
// picture key and a list of shapes in picture pixels.
#include "settings/Setting.h"

#include <string>
#include <string_view>
#include <vector>

// One condition line ("key=value") against the logger's setting;
// ChannelCount is the number of channels of the setting.
bool DeviceConditionTrue(const TLoggerSetting& Setting, int ChannelCount, std::string_view Line);
// Every line true; an empty section matches.
bool DeviceConditionsMatch(const TLoggerSetting& Setting, int ChannelCount, const std::vector<std::string>& Lines);

// "PAGE" 1, "OUT" 2, "ANALOG" 3, "DIGITAL" 4, "CANINT" 5, anything else 0.
int TextToElementKind(std::string_view Text);

enum class TShapeKind { None = 0, Ellipse = 1, Rectangle = 2, Polyline = 3 };

struct TDeviceShape {
  TShapeKind Kind = TShapeKind::None;
  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  bool operator==(const TDeviceShape&) const = default;
};

// The shapes of an area value ("picture key,KIND,l,t,r,b,KIND,..."): five
// words each, as long as five words are left; a shape with a number that is
// no integer is left out.
std::vector<TDeviceShape> AreaShapes(std::string_view Area);

// The key of the first line ("key=picture key,shapes...") whose picture key
// is PictureEntry and one of whose shape boxes holds the point; empty when
// none.
std::string HitTestAreas(const std::vector<std::string>& Lines, std::string_view PictureEntry, int X, int Y);
