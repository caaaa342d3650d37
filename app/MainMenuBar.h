#pragma once
// The widget side of the main window's menu bar: the menus and items of
// MainMenuItems, each item with a tag calling Run with it; the states that
// UpdateMenus sets; the generated lists (board files, file and firmware
// histories).
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/MainMenus.h"

class QMenuBar;
class QMenu;
class QWidget;
struct TMenuStates;

// Items are QActions named "MenuItem" + tag; sub-menus with a name are
// QMenus of that object name; a named item with a handler in Handlers runs
// that handler.
void BuildMainMenuBar(QMenuBar* Bar, const std::vector<TMenuItemDef>& Items, std::function<void(int Tag)> Run,
                      const std::map<std::string, std::function<void()>>& Handlers = {});
// "&Poll communication port(s)", "&Autoupdate" and "Auto-&Download"
// checked, the ASAP2 import shown.
void ApplyMainMenuStates(QWidget* Window, const TMenuStates& States);
// The board items after the dashboard menu's first three.
void FillDashboardMenu(QMenu* Menu, const TDashboardMenu& Boards, std::function<void(int Tag)> Run);
// A history sub-menu: item n (from 1) with tag FirstTag + n - 1, at most ten.
void FillHistoryMenu(QMenu* Menu, int Keep, const std::vector<std::string>& Files, int FirstTag,
                     std::function<void(int Tag)> Run);
// A popup menu of the items: a tag's item runs Run with its tag, a named
// item with a handler in Handlers runs that handler.
void BuildPopupMenu(QMenu* Menu, const std::vector<TMenuItemDef>& Items, std::function<void(int Tag)> Run,
                    const std::map<std::string, std::function<void()>>& Handlers);
// The items shown, enabled and captioned as the selection decides (a state
// without a caption gives the table's caption back).
void ApplyPopupStates(QMenu* Menu, const std::vector<TMenuItemDef>& Items, const std::vector<TPopupItemState>& States);
