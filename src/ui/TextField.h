#pragma once

#include <QString>

class QLabel;
class QLineEdit;

namespace ui {

// The tooltip at a text box that refused a character the record files cannot hold.
inline const QString UnstorableCharacter = QStringLiteral("Dit teken kan niet worden opgeslagen");

// A record's text field as grids show it: as store::shownText shows it, but with its trailing
// blanks, which the grids keep in their cells.
QString shownField(const QString& field);
// The same read in place from `width` bytes of a record.
QString shownField(const char* bytes, int width);

// Lets `box` take no more than a field `width` characters wide stores, and no character outside
// the files' code page; such a character is not inserted and a tooltip at the box says why.
void limitToField(QLineEdit* box, int width);

// Shows as much of `text` as fits the label, cut off with an ellipsis; a cut text is whole in
// the label's tooltip.
void setElidedText(QLabel* label, const QString& text);

} // namespace ui
