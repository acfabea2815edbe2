#include "depot/generator/depot_movies.h"

#include <functional>

#include "depot/generator/action_block.h"
#include "depot/generator/movie_parts.h"
#include "swf/swf_control.h"

namespace zv {

namespace {

constexpr int kFrameRate = 30;
constexpr std::int32_t px = TwipsPerPixel;

FMatrix Translate(std::int32_t x, std::int32_t y) { return FMatrix(false, 0, 0, false, 0, 0, x, y); }

std::unique_ptr<FCTPlaceObject2> Place(std::uint16_t depth, std::uint16_t id, FMatrix matrix,
                                       const std::string& name = "") {
  return std::make_unique<FCTPlaceObject2>(false, false, true, false, depth, id, matrix, nullptr, 0, name, 0);
}

std::unique_ptr<FCTDoAction> DoAction(FActionBlock script) {
  auto tag = std::make_unique<FCTDoAction>();
  tag->AddAction(std::make_unique<FActionBlock>(std::move(script)));
  return tag;
}

FActionBlock& SetMember(FActionBlock& s) { return s.Add(std::make_unique<FActionSetMember>()); }
FActionBlock& SetVariable(FActionBlock& s) { return s.Add(std::make_unique<FActionSetVariable>()); }
FActionBlock& Equals(FActionBlock& s) { return s.Add(std::make_unique<FActionEquals2>()); }

// Calls a function of the timeline with its arguments already pushed, the last one first.
FActionBlock& Call(FActionBlock& s, const std::string& function, int arguments) {
  return s.PushInt(arguments).Push(function).Code(action::kCallFunction);
}

// Walks the children of the variable `node` with the local "c"; `each` runs for those whose nodeName equals
// the value `push_name` pushes. Labels are prefixed with `tag`.
void ForEachChildNamed(FActionBlock& s, const std::string& node, const std::function<void(FActionBlock&)>& push_name,
                       const std::string& tag, const std::function<void(FActionBlock&)>& each) {
  s.Push("c").Get(node, "firstChild").Code(action::kDefineLocal);
  s.Label(tag + "_loop").Get("c").Code(action::kNot).If(tag + "_end");
  s.Get("c", "nodeName");
  push_name(s);
  Equals(s).Code(action::kNot).If(tag + "_next");
  each(s);
  s.Label(tag + "_next").Push("c").Get("c", "nextSibling");
  SetVariable(s).Jump(tag + "_loop");
  s.Label(tag + "_end");
}

// zvFindChild(node, name): the first child element of that name, or null.
FActionBlock FindChildFunction() {
  FActionBlock s;
  ForEachChildNamed(
      s, "node", [](FActionBlock& b) { b.Get("name"); }, "find",
      [](FActionBlock& b) { b.Get("c").Code(action::kReturn); });
  s.PushNull().Code(action::kReturn);
  return s;
}

// zvCountChildren(node, name): how many child elements have that name.
FActionBlock CountChildrenFunction() {
  FActionBlock s;
  s.Push("n").PushInt(0).Code(action::kDefineLocal);
  ForEachChildNamed(
      s, "node", [](FActionBlock& b) { b.Get("name"); }, "count",
      [](FActionBlock& b) { SetVariable(b.Push("n").Get("n").Code(action::kIncrement)); });
  s.Get("n").Code(action::kReturn);
  return s;
}

// local = zvFindChild(parent, name)
void FindChild(FActionBlock& s, const std::string& local, const std::string& parent, const std::string& name) {
  s.Push(local).Push(name).Get(parent);
  Call(s, "zvFindChild", 2).Code(action::kDefineLocal);
}

// zvShowQuiz(text): parses the quiz XML and fills the two text fields.
FActionBlock ShowQuizFunction() {
  FActionBlock s;
  s.Push("xml").PushInt(0).Push("XML").Code(action::kNewObject).Code(action::kDefineLocal);
  SetMember(s.Get("xml").Push("ignoreWhite").PushBool(true));
  s.Get("text").PushInt(1).Get("xml").Push("parseXML").Code(action::kCallMethod).Code(action::kPop);
  FindChild(s, "quiz", "xml", "quiz");
  FindChild(s, "general", "quiz", "general");
  FindChild(s, "title", "general", "title");
  // An empty title element has no text node.
  s.Push("caption").Get("title", "firstChild").Push("nodeValue").Code(action::kGetMember).Code(action::kDefineLocal);
  Equals(s.Get("caption").Code(action::kTypeOf).Push("string")).If("has_title");
  SetVariable(s.Push("caption").Push(""));
  s.Label("has_title");

  s.Push("count").PushInt(0).Code(action::kDefineLocal);
  FindChild(s, "categories", "quiz", "categories");
  ForEachChildNamed(
      s, "categories", [](FActionBlock& b) { b.Push("category"); }, "category",
      [](FActionBlock& b) {
        b.Push("count").Get("count").Push("item").Get("c");
        Call(b, "zvCountChildren", 2).Add(std::make_unique<FActionAdd2>());
        SetVariable(b);
      });

  // The title may carry bold, italic and underline tags.
  SetMember(s.Get("zvtitle").Push("htmlText").Get("caption"));
  SetMember(s.Get("zvcount").Push("text").Push("Questions: ").Get("count").Add(std::make_unique<FActionAdd2>()));
  s.Push("format").PushInt(0).Push("TextFormat").Code(action::kNewObject).Code(action::kDefineLocal);
  SetMember(s.Get("format").Push("font").Push("_sans"));
  SetMember(s.Get("format").Push("size").PushInt(20));
  s.Get("format").PushInt(1).Get("zvtitle").Push("setTextFormat").Code(action::kCallMethod).Code(action::kPop);
  SetMember(s.Get("format").Push("size").PushInt(14));
  s.Get("format").PushInt(1).Get("zvcount").Push("setTextFormat").Code(action::kCallMethod).Code(action::kPop);
  return s;
}

// Runs every frame until the data movie has set its variable, then shows the quiz once.
FActionBlock WaitForDataFunction() {
  FActionBlock s;
  Equals(s.Get("_level1", "varXML").Code(action::kTypeOf).Push("string")).Code(action::kNot).If("wait");
  s.Get("this").Push("onEnterFrame").Code(action::kDelete).Code(action::kPop);
  s.Get("_level1", "varXML");
  Call(s, "zvShowQuiz", 1).Code(action::kPop);
  s.Label("wait");
  return s;
}

}  // namespace

std::string BuildPreloaderMovie() {
  FObjCollection movie;
  movie.Version = 8;
  constexpr std::int32_t kBarWidth = 200, kBarHeight = 10;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  movie.Add(MakeRectangle(1, kBarWidth * px, kBarHeight * px, 0xFFC8C8C8));
  movie.Add(MakeRectangle(2, kBarWidth * px, kBarHeight * px, 0xFF3366CC));
  // The filling part is a clip, so its width can follow the bytes loaded.
  auto* bar = movie.Add(std::make_unique<FixedId<FDTSprite>>(3));
  bar->AddTag(Place(1, 2, FMatrix::CreateIdentity()));
  bar->AddTag(std::make_unique<FCTShowFrame>());
  movie.Add(Place(1, 1, FMatrix::CreateIdentity()));
  movie.Add(Place(2, 3, FMatrix::CreateIdentity(), "zvbar"));

  FActionBlock s;
  // Centred on the quiz's stage, whose size the movie build leaves in the root variables.
  SetMember(s.Get("this")
                .Push("_x")
                .Get("_root", "pjw")
                .PushInt(kBarWidth)
                .Code(action::kSubtract)
                .PushInt(2)
                .Code(action::kDivide));
  SetMember(s.Get("this")
                .Push("_y")
                .Get("_root", "pjh")
                .PushInt(kBarHeight)
                .Code(action::kSubtract)
                .PushInt(2)
                .Code(action::kDivide));
  SetVariable(s.Push("total").CallMethod0("_root", "getBytesTotal"));
  SetVariable(s.Push("loaded").CallMethod0("_root", "getBytesLoaded"));
  // Nothing known yet while the total is 0.
  s.PushInt(0).Get("total").Code(action::kLess2).Code(action::kNot).If("done");
  SetMember(s.Get("zvbar")
                .Push("_xscale")
                .Get("loaded")
                .PushInt(100)
                .Code(action::kMultiply)
                .Get("total")
                .Code(action::kDivide));
  s.Get("loaded").Get("total").Code(action::kLess2).If("done");
  s.CallMethod0("_root", "play").Code(action::kPop);
  s.Label("done");
  movie.Add(DoAction(std::move(s)));
  // Two frames, so the timeline loops and the check runs again until everything is in.
  movie.Add(std::make_unique<FCTShowFrame>());
  movie.Add(std::make_unique<FCTShowFrame>());
  return movie.BuildFile(kBarWidth * px, kBarHeight * px, kFrameRate, true);
}

std::string BuildPlayerTemplateMovie() {
  FObjCollection movie;
  movie.Version = 8;
  constexpr std::int32_t kWidth = 640, kHeight = 480, kMargin = 20;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  movie.Add(std::make_unique<FixedId<FDTDefineEditText>>(1, FRect(0, 0, (kWidth - 2 * kMargin) * px, 40 * px),
                                                         0x000000FF, true, ""));
  movie.Add(std::make_unique<FixedId<FDTDefineEditText>>(2, FRect(0, 0, (kWidth - 2 * kMargin) * px, 30 * px),
                                                         0x404040FF, false, ""));
  movie.Add(Place(1, 1, Translate(kMargin * px, kMargin * px), "zvtitle"));
  movie.Add(Place(2, 2, Translate(kMargin * px, (kMargin + 50) * px), "zvcount"));

  FActionBlock s;
  s.Add(std::make_unique<FActionStop>());
  // The quiz data movie sits beside this one; loaded into level 1, its root variables are _level1's.
  s.Add(std::make_unique<FActionGetURL>("data.swf", "_level1"));
  s.Function("zvFindChild", {"node", "name"}, FindChildFunction());
  s.Function("zvCountChildren", {"node", "name"}, CountChildrenFunction());
  s.Function("zvShowQuiz", {"text"}, ShowQuizFunction());
  SetMember(s.Get("this").Push("onEnterFrame").Function("", {}, WaitForDataFunction()));
  movie.Add(DoAction(std::move(s)));
  movie.Add(std::make_unique<FCTShowFrame>());
  return movie.BuildFile(kWidth * px, kHeight * px, kFrameRate, true);
}

std::string BuildInfoOverlayMovie() {
  FObjCollection movie;
  movie.Version = 8;
  constexpr std::int32_t kRadius = 10;
  movie.Add(std::make_unique<FCTFileAttributes>(0));
  movie.Add(MakeCircle(1, kRadius * px, 0xFF3366CC));
  movie.Add(MakeRectangle(2, 3 * px, 3 * px, 0xFFFFFFFF));
  movie.Add(MakeRectangle(3, 3 * px, 8 * px, 0xFFFFFFFF));
  auto* badge = movie.Add(std::make_unique<FixedId<FDTSprite>>(4));
  badge->AddTag(Place(1, 1, FMatrix::CreateIdentity()));
  badge->AddTag(Place(2, 2, Translate(kRadius * px - 30, 4 * px)));
  badge->AddTag(Place(3, 3, Translate(kRadius * px - 30, 8 * px)));
  FActionBlock s;
  // Top right of the quiz's stage; left where it is when the stage width is unknown.
  Equals(s.Get("_root", "pjw").Code(action::kTypeOf).Push("number")).Code(action::kNot).If("done");
  SetMember(s.Get("this").Push("_x").Get("_root", "pjw").PushInt(2 * kRadius + 8).Code(action::kSubtract));
  SetMember(s.Get("this").Push("_y").PushInt(8));
  s.Label("done");
  badge->AddTag(DoAction(std::move(s)));
  badge->AddTag(std::make_unique<FCTShowFrame>());
  movie.Add(Place(1, 4, FMatrix::CreateIdentity(), "zvinfo"));
  movie.Add(std::make_unique<FCTShowFrame>());
  return movie.BuildFile(2 * kRadius * px, 2 * kRadius * px, kFrameRate, true);
}

}  // namespace zv
