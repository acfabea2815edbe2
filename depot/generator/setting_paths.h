#pragma once
// The quiz settings' places in "quiz.xml", put into the player's scripts at build time from the settings
// table, so the scripts name a setting and never spell its path:
//   @node(Name)     the element of the setting, reached from zvGeneral:
//                   zvChild(zvChild(zvGeneral, "finish"), "time") for "finish/time"
//   @attr(Name)     its attribute as a quoted string: "limited"
//   @step(Name, i)  the i-th element name of its path (0 first) as a quoted string: "finish"
// Name is a member of TQuizSettings. Where one piece of script reads several settings off one element, it
// names them all, A|B|C: the build stops unless they share the element (or the attribute, or the step).

#include <string>

namespace zv {

// The source with every placeholder replaced; an unknown setting, a setting without an attribute or a
// group that does not agree throws std::runtime_error naming `file` and the line.
std::string ExpandSettingPaths(const std::string& source, const std::string& file);

}  // namespace zv
