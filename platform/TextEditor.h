#pragma once
// The user's text editor on this desktop: the command in $VISUAL when it is
// set, else the desktop's default application for plain text (its desktop
// entry, named by `xdg-mime query default text/plain`). Programs start
// through the process service; no shell sees a command line.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits a command line into words with the quoting of a shell and nothing
// else: blanks separate words, '…' keeps its text as it stands, "…" keeps
// its text but for a backslash before " \ $ or `, and a backslash outside
// quotes keeps the next character. No variable, pattern or command is
// expanded. Nothing when a quote is left open.
std::optional<std::vector<std::string>> SplitCommandWords(std::string_view text);

// The command of a desktop entry's Exec value for `file`: the value's
// escapes (\s \n \t \r \\) undone, the words split, the file put in place of
// %f %F %u %U (or added as the last word when there is none of them), %c the
// entry's name, %k its path, %i "--icon" and its icon when it has one, %% a
// percent sign; the deprecated codes go. Nothing when the value cannot be
// split or is empty.
std::optional<std::vector<std::string>> DesktopExecCommand(std::string_view exec, const std::string& file,
                                                           const std::string& name = {}, const std::string& icon = {},
                                                           const std::string& entryPath = {});

// The file of a desktop entry id ("org.gnome.gedit.desktop"), looked for in
// the "applications" folders of $XDG_DATA_HOME and $XDG_DATA_DIRS (an id
// "kde4-kate.desktop" may also be "kde4/kate.desktop"); empty when none.
std::string FindDesktopEntry(const std::string& id);

// Runs the editor on `file` and waits until it ends: $VISUAL first, then
// the desktop's default for text/plain. True when one was started; `tried`
// then and otherwise lists what was tried and why it could not be used.
bool EditTextFile(const std::string& file, std::vector<std::string>& tried);

}  // namespace platform
