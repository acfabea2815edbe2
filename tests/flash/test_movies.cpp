#include "flash/test_movies.h"

#include "depot/generator/action_block.h"
#include "swf/swf_control.h"
#include "swf/swf_movie.h"

namespace zv_test {

using namespace zv;

namespace {

// GetURL2 with the URL and target from the stack; fscommand() with a computed argument.
class FActionGetURL2 : public FActionRecord {
 public:
  void WriteToStream(FSWFStream& stream) const override {
    stream.WriteUI8(0x9A);
    stream.WriteUI16(1);
    stream.WriteUI8(0);
  }
};

// flash.external.ExternalInterface.addCallback(name, null, function) with the function on the stack
// already; the call's result is dropped.
void AddCallback(FActionBlock& b, const std::string& name, FActionBlock body, const std::vector<std::string>& params) {
  b.Function("", params, std::move(body));
  b.PushNull().Push(name).PushInt(3);
  b.Get("flash", "external").Push("ExternalInterface").Code(action::kGetMember);
  b.Push("addCallback").Code(action::kCallMethod).Code(action::kPop);
}

}  // namespace

void WriteBridgeMovie(const std::filesystem::path& file) {
  FActionBlock twice;
  twice.Get("a").Get("a").Add(std::make_unique<FActionAdd2>()).Code(action::kReturn);
  FActionBlock get;
  get.Get("_root").Get("n").Code(action::kGetMember).Code(action::kReturn);
  FActionBlock set;
  set.Get("_root").Get("n").Get("v").Add(std::make_unique<FActionSetMember>()).PushUndefined().Code(action::kReturn);

  FActionBlock ask;  // return ExternalInterface.call("hostAnswer", "q");
  ask.Push("q").Push("hostAnswer").PushInt(2);
  ask.Get("flash", "external").Push("ExternalInterface").Code(action::kGetMember);
  ask.Push("call").Code(action::kCallMethod).Code(action::kReturn);

  auto block = std::make_unique<FActionBlock>();
  AddCallback(*block, "askHost", std::move(ask), {});
  AddCallback(*block, "twice", std::move(twice), {"a"});
  AddCallback(*block, "zvGetVariable", std::move(get), {"n"});
  AddCallback(*block, "zvSetVariable", std::move(set), {"n", "v"});
  block->Add(std::make_unique<FActionGetURL>("FSCommand:hello", kHelloArgs));
  block->Push("FSCommand:greeting").Get("_root", "greeting").Add(std::make_unique<FActionGetURL2>());
  block->Code(0x07);  // Stop

  FObjCollection movie;
  movie.Version = 8;
  auto action = std::make_unique<FCTDoAction>();
  action->AddAction(std::move(block));
  movie.Add(std::move(action));
  movie.Add(std::make_unique<FCTShowFrame>());
  movie.SaveToFile(file, 200 * 20, 100 * 20, 30, false);
}

}  // namespace zv_test
