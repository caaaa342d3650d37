#pragma once
// Device pictures: a JPEG file decoded with libjpeg into an image, and the
// areas of an element drawn into the picture's own pixels.
#include <QImage>

#include <string>
#include <string_view>

// The decoded picture; a null image and libjpeg's message in Error when the
// file cannot be read or decoded.
QImage LoadJpegPicture(const std::string& FileName, std::string& Error);

// Draws the shapes of an area value (see AreaShapes) into the picture: red,
// 5 pixels wide, not filled; ellipses and rectangles only.
void DrawHighLight(QImage& Picture, std::string_view Area);
