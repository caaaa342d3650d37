/*
 * Decodes a JPEG file into a 32-bit image and marks areas in it. LoadJpegPicture owns the open
 * file and lends it to Decode, which runs libjpeg. A fatal libjpeg error leaves through ErrorExit
 * and comes back at the setjmp in Decode, which turns it into a message and a false result.
 */
#include "editors/logger/JpegPicture.h"

#include "editors/logger/DeviceConditions.h"

#include <QPainter>
#include <QPen>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include <jpeglib.h>

namespace {

// pub must stay the first member: ErrorExit casts libjpeg's pointer to it back to the whole
// struct.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this handler does not return, and its default one ends the program.
void ErrorExit(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, err->message);
  std::longjmp(err->jump, 1);
}

// Warnings of a damaged but readable file are not shown.
void Silent(j_common_ptr, int) {}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

namespace {

// Only objects of the caller are changed past the jump point, so nothing of
// this frame is left undefined when libjpeg gives up.
bool Decode(std::FILE* file, QImage& image, std::string& error) {
  jpeg_decompress_struct info{};
  ErrorManager err{};
  info.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = Silent;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&info);
    error = err.message;
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  // Must stand between reading the header, which sets defaults, and the start; it gives the three
  // bytes per pixel of Format_RGB888.
  info.out_color_space = JCS_RGB;
  jpeg_start_decompress(&info);
  image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB888);
  if (image.isNull()) {
    jpeg_destroy_decompress(&info);
    error = "picture too large";
    return false;
  }
  while (info.output_scanline < info.output_height) {
    // Asks for the address row by row because QImage pads rows to four bytes: 5 pixels take 15
    // bytes, but the next row starts at 16.
    JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

QImage LoadJpegPicture(const std::string& FileName, std::string& Error) {
  Error.clear();
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(FileName.c_str(), "rb"));
  if (!file) {
    Error = "cannot open the file";
    return {};
  }
  QImage image;
  // A failure midway can leave a partly filled image, so a null one is returned instead.
  if (!Decode(file.get(), image, Error)) return {};
  return image.convertToFormat(QImage::Format_RGB32);
}

void DrawHighLight(QImage& Picture, std::string_view Area) {
  if (Picture.isNull()) return;
  QPainter painter(&Picture);
  painter.setPen(QPen(Qt::red, 5));
  painter.setBrush(Qt::NoBrush);
  for (const TDeviceShape& s : AreaShapes(Area)) {
    // QRect made from two points includes both corners: Left 10 and Right 20 give a width of 11.
    const QRect box(QPoint(s.Left, s.Top), QPoint(s.Right, s.Bottom));
    if (s.Kind == TShapeKind::Ellipse)
      painter.drawEllipse(box);
    else if (s.Kind == TShapeKind::Rectangle)
      painter.drawRect(box);
  }
}
