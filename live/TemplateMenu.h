#pragma once
// The board's "Template" menu from the [SoftDashKeys] lines (template name =
// hot key as a menu-shortcut integer, 0 for none), and where a template's
// file lies.
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TTemplateMenuItem {
  std::string Name;           // caption and template name
  int ShortCut = 0;           // menu-shortcut value
  std::string ComponentName;  // "MItem" + the line's index
};

struct TTemplateMenuPlan {
  std::vector<TTemplateMenuItem> Items;  // empty: no "Template" menu
  // Keys of lines whose template file is missing: deleted from the settings.
  std::vector<std::string> KeysToDelete;
  // Set when a value is no whole number: the menu ends before that line.
  std::optional<std::string> BadValueKey;
  std::string BadValue;
};

// Lines as "name=value", counted from 0. TemplateExists says whether the
// file of a (usable) name exists; a name that cannot be a file name counts
// as a template whose file is missing.
TTemplateMenuPlan PlanTemplateMenu(const std::vector<std::string>& lines,
                                   const std::function<bool(const std::string&)>& templateExists);

// UserDataPath + "SoftDash/" + Name + ".BRD"; nullopt when Name is not usable
// unchanged as one component of a path (empty, ".", "..", a separator, a
// control byte).
std::optional<std::string> TemplateFileName(const std::string& userDataPath, const std::string& name);

// The boards' folder, UserDataPath + "SoftDash" (as it is spelt on disk),
// created when missing: the board's file dialogs start there, and a board
// saved there is a template. Empty when there is no user data folder or the
// folder cannot be created (the error is logged).
std::string BoardFolder(const std::string& userDataPath);

// A menu item's caption with every "&" removed.
std::string TemplateNameFromCaption(const std::string& caption);

// The plan from the program settings' [SoftDashKeys] with the templates below
// UserDataPath: lines of missing templates are deleted from the settings,
// and a value that is no whole number gets an error log line naming its key.
TTemplateMenuPlan ReadTemplateMenu(const std::string& userDataPath);

// What the log and the user are told of a value that is no whole number;
// empty when the plan has none.
std::string TemplateMenuError(const TTemplateMenuPlan& plan);
