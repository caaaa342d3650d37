#pragma once
// A dialog that opens with a value in the field the user starts in opens
// with that value selected, so that the first key typed replaces it instead
// of being added to it (a field entered with Tab is selected the same way
// by the widgets themselves; the watch selects a field with an input mask,
// which Qt leaves unselected on Tab). The watch over the program's dialogs does
// this for every dialog as it comes up; a field the dialog itself selected
// a part of keeps that part.
class QWidget;

// Selects the whole text of an entry field (a line edit, a spin box, an
// editable combo box); false, and nothing done, for another widget, a
// read-only or empty field, or one that has a selection already.
bool SelectOfferedText(QWidget* field);

// The watch over all dialogs of the program; installed once.
void InstallOfferedTextSelection();
void RemoveOfferedTextSelection();
bool OfferedTextSelectionInstalled();
