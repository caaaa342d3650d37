/*
 * Maps colour numbers to LED colours and paints a matching circle beside the numbered entries of a
 * combo box.
 */
#include "editors/channel/LedColourBox.h"

#include <QColor>
#include <QComboBox>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

QColor LedColour(int index) {
  static const QColor colours[8] = {QColor(),          QColor(0, 0, 255),   QColor(0, 208, 0),   QColor(0, 208, 208),
                                    QColor(255, 0, 0), QColor(255, 0, 255), QColor(255, 255, 0), QColor(255, 255, 255)};
  // Index 0 and numbers out of range both give an invalid QColor.
  return index >= 0 && index < 8 ? colours[index] : QColor();
}

void DrawLedColourItems(QComboBox* box) {
  for (int i = 0; i < box->count(); ++i) {
    bool ok = false;
    const int colour = box->itemText(i).toInt(&ok);
    if (!ok || colour < 1 || colour > 7) continue;
    // The item data records the colour already drawn, so repeated calls do not paint the icon
    // again.
    if (box->itemData(i, Qt::UserRole + 7).toInt() == colour) continue;
    QPixmap pix(12, 12);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(LedColour(colour));
    p.setPen(Qt::gray);
    p.drawEllipse(1, 1, 10, 10);
    p.end();
    box->setItemIcon(i, QIcon(pix));
    box->setItemData(i, colour, Qt::UserRole + 7);
  }
}
