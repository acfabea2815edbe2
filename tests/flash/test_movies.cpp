/*
 * Builds the bridge movie by compiling ActionScript into a single DoAction tag, followed by a
 * ShowFrame tag, and saves it as a SWF file.
 */
#include "flash/test_movies.h"

#include "depot/generator/script/script_compiler.h"
#include "swf/swf_control.h"
#include "swf/swf_movie.h"

namespace zv_test {

using namespace zv;

void WriteBridgeMovie(const std::filesystem::path& file) {
  // kHelloArgs is spliced inside the quoted fscommand argument, so it must not hold a double quote
  // or a backslash.
  const std::string source = std::string(R"(
var ei = flash.external.ExternalInterface;
ei.addCallback("askHost", null, function () { return ei.call("hostAnswer", "q"); });
ei.addCallback("twice", null, function (a) { return a + a; });
ei.addCallback("zvGetVariable", null, function (n) { return _root[n]; });
ei.addCallback("zvSetVariable", null, function (n, v) { _root[n] = v; });
fscommand("hello", ")") + kHelloArgs + R"(");
fscommand("greeting", _root.greeting);
stop();
)";
  FObjCollection movie;
  movie.Version = 8;
  auto action = std::make_unique<FCTDoAction>();
  action->AddAction(script::CompileScriptRecord(source, "bridge.as"));
  movie.Add(std::move(action));
  movie.Add(std::make_unique<FCTShowFrame>());
  // SWF sizes are in twips, twenty per pixel: 200 × 20 by 100 × 20 gives a 200 by 100 pixel stage.
  movie.SaveToFile(file, 200 * 20, 100 * 20, 30, false);
}

}  // namespace zv_test
