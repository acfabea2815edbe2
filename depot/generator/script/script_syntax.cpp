/*
 * Turns script source text into a syntax tree of Node values in two passes: a Lexer scans the
 * whole text into a vector of Tokens, then a recursive-descent Parser walks that vector with an
 * index and builds Blocks, statements and expressions. Each token records its line and whether a
 * line break came before it. The parser reads that flag to end statements without ";" and to stop
 * "return", "throw", "break", "continue" and postfix "++" at a line break. Both passes report
 * problems only by throwing ScriptError with the file name and a line, so a failing source yields
 * no tree.
 */
#include "depot/generator/script/script_syntax.h"

// In this file, in order: tokens, keywords and punctuators; the Lexer (names, numbers, strings,
// escapes); the operator table by precedence; the Parser (statements, then expressions from
// assignment down to primaries); ParseScript.

#include <cstdlib>
#include <set>

namespace zv::script {

namespace {

// Keyword covers every word in kKeywords, including literal words such as true, null and this.
enum class Tok { Name, Keyword, Number, String, Punct, End };

// The text holds the spelling of a name, keyword or punctuator, or the decoded contents of a
// string; number is set only for Number tokens.
struct Token {
  Tok type = Tok::End;
  std::string text;
  double number = 0;
  // The line where the token's first character sits, taken after the skipped space and comments.
  int line = 1;
  bool newline_before = false;  // a line break between this token and the one before
};

// Words listed here are never lexed as Name, so Name() rejects them as variable, function or
// parameter names. MemberName and object literal keys still accept them.
const std::set<std::string> kKeywords = {"var",   "function",   "if",    "else",    "while", "do",       "for",
                                         "in",    "switch",     "case",  "default", "break", "continue", "return",
                                         "throw", "try",        "catch", "finally", "new",   "delete",   "typeof",
                                         "void",  "instanceof", "this",  "true",    "false", "null",     "undefined"};

// Longest first, so "===" is taken before "==" and "=".
const char* const kPunctuators[] = {">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<=", ">=", "&&", "||",
                                    "++",   "--",  "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>",
                                    "{",    "}",   "(",   ")",   "[",   "]",   ";",  ",",  "<",  ">",  "+",  "-",
                                    "*",    "/",   "%",   "&",   "|",   "^",   "!",  "~",  "?",  ":",  "=",  "."};

// Scans left to right with a byte position and a line counter. It keeps references to the source
// and file name, so both must outlive the lexer.
class Lexer {
 public:
  Lexer(const std::string& source, const std::string& file) : src_(source), file_(file) {}

  // Each round skips space, stamps the next token with the current line and the line-break flag,
  // then picks the token kind from its first character. The vector always ends with one End token,
  // and that token also carries any trailing line break.
  std::vector<Token> Run() {
    std::vector<Token> tokens;
    bool newline = false;
    for (;;) {
      newline = SkipSpace() || newline;
      Token t;
      t.line = line_;
      t.newline_before = newline;
      newline = false;
      if (pos_ >= src_.size()) {
        tokens.push_back(t);
        return tokens;
      }
      const char c = src_[pos_];
      // A name starts with a letter, "_" or "$" and may then contain digits, so "a1$" is one Name
      // token.
      if (IsNameStart(c)) {
        const std::size_t start = pos_;
        while (pos_ < src_.size() && (IsNameStart(src_[pos_]) || IsDigit(src_[pos_]))) ++pos_;
        t.text = src_.substr(start, pos_ - start);
        t.type = kKeywords.count(t.text) ? Tok::Keyword : Tok::Name;
      } else if (IsDigit(c) || (c == '.' && pos_ + 1 < src_.size() && IsDigit(src_[pos_ + 1]))) {
        t.type = Tok::Number;
        t.number = ReadNumber();
      } else if (c == '"' || c == '\'') {
        t.type = Tok::String;
        t.text = ReadString(c);
      } else {
        t.type = Tok::Punct;
        // The first match in table order wins, and longer spellings come first; e.g. "a>>=b"
        // yields ">>=" rather than ">>" followed by "=".
        for (const char* p : kPunctuators) {
          if (src_.compare(pos_, std::char_traits<char>::length(p), p) == 0) {
            t.text = p;
            break;
          }
        }
        // No punctuator matched, e.g. for "#", "@" or a non-ASCII byte, so text is still empty.
        if (t.text.empty()) Fail(std::string("unexpected character '") + c + "'");
        pos_ += t.text.size();
      }
      tokens.push_back(std::move(t));
    }
  }

 private:
  static bool IsNameStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  // Uses line_ as it stands, which is where scanning has reached, not where the current token
  // began.
  [[noreturn]] void Fail(const std::string& message) { throw ScriptError(file_, line_, message); }

  // Returns whether a line break was passed.
  bool SkipSpace() {
    bool newline = false;
    while (pos_ < src_.size()) {
      const char c = src_[pos_];
      if (c == '\n') {
        ++line_;
        newline = true;
        ++pos_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++pos_;
      } else if (src_.compare(pos_, 2, "//") == 0) {
        while (pos_ < src_.size() && src_[pos_] != '\n') ++pos_;
      } else if (src_.compare(pos_, 2, "/*") == 0) {
        // Remembers where the comment opened, so an unclosed comment is reported at its start
        // rather than at the end of the file.
        const int start = line_;
        pos_ += 2;
        while (pos_ < src_.size() && src_.compare(pos_, 2, "*/") != 0) {
          if (src_[pos_] == '\n') {
            ++line_;
            newline = true;
          }
          ++pos_;
        }
        if (pos_ >= src_.size()) throw ScriptError(file_, start, "comment not closed");
        pos_ += 2;
      } else {
        break;
      }
    }
    return newline;
  }

  // Hex numbers go through strtoull in base 16 after skipping the two-character prefix. All other
  // numbers go through strtod, which also reads fractions and exponents; e.g. "1.5e3" gives 1500.
  double ReadNumber() {
    const char* begin = src_.c_str() + pos_;
    char* end = nullptr;
    double value;
    if (src_.compare(pos_, 2, "0x") == 0 || src_.compare(pos_, 2, "0X") == 0) {
      value = static_cast<double>(std::strtoull(begin + 2, &end, 16));
      if (end == begin + 2) Fail("hexadecimal number without digits");
    } else {
      value = std::strtod(begin, &end);
    }
    // Advances by exactly the number of characters the conversion consumed.
    pos_ += end - begin;
    // A letter or digit right after the number is an error, not a second token; e.g. "3px" fails,
    // and so does "0x1g", since strtoull stops after the 1.
    if (pos_ < src_.size() && (IsNameStart(src_[pos_]) || IsDigit(src_[pos_]))) Fail("malformed number");
    return value;
  }

  // Writes the code point as one to three UTF-8 bytes. That is enough here because escapes carry
  // at most four hex digits. For example, 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
  static void AppendUtf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Reads exactly the given number of hex digits, in either case. A non-hex character fails;
  // running out of text fails as an unclosed string.
  unsigned ReadHex(int digits) {
    unsigned value = 0;
    for (int i = 0; i < digits; ++i) {
      if (pos_ >= src_.size()) Fail("string not closed");
      const char c = src_[pos_++];
      int d;
      if (IsDigit(c))
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        Fail("bad hexadecimal escape");
      // For example, "4A" gives 4*16 + 10 = 74.
      value = value * 16 + static_cast<unsigned>(d);
    }
    return value;
  }

  // Starts at the opening quote and decodes escapes as it goes. A raw line break inside the string
  // is an error, so a string never spans lines and line_ does not move while reading it.
  std::string ReadString(char quote) {
    std::string out;
    ++pos_;
    for (;;) {
      if (pos_ >= src_.size() || src_[pos_] == '\n') Fail("string not closed");
      const char c = src_[pos_++];
      // Only the quote that opened the string closes it, so 'say "hi"' keeps its double quotes as
      // plain characters.
      if (c == quote) break;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= src_.size()) Fail("string not closed");
      const char e = src_[pos_++];
      switch (e) {
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'x':
          AppendUtf8(out, ReadHex(2));
          break;
        case 'u':
          AppendUtf8(out, ReadHex(4));
          break;
        case '0':
          Fail("a string cannot hold the character 0");
        default:
          out += e;
          break;
      }
    }
    for (char c : out) {
      if (c == '\0') Fail("a string cannot hold the character 0");
    }
    return out;
  }

  // References, not copies: ParseScript keeps both strings alive while the lexer runs.
  const std::string& src_;
  const std::string& file_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Binary operators by precedence, lowest first; && and || are handled apart because they short-circuit.
const std::vector<std::vector<std::string>> kBinaryLevels = {{"|"},
                                                             {"^"},
                                                             {"&"},
                                                             {"==", "!=", "===", "!=="},
                                                             {"<", ">", "<=", ">=", "instanceof", "in"},
                                                             {"<<", ">>", ">>>"},
                                                             {"+", "-"},
                                                             {"*", "/", "%"}};

// Owns the token vector and an index into it. Each method consumes tokens from pos_ and returns an
// owned Node, taking node lines from the tokens.
class Parser {
 public:
  Parser(std::vector<Token> tokens, const std::string& file) : t_(std::move(tokens)), file_(file) {}

  // The whole script becomes one Block whose kids are the top-level statements, read until the End
  // token.
  NodePtr Program() {
    auto block = Make(NodeKind::Block);
    while (Peek().type != Tok::End) block->kids.push_back(Statement());
    return block;
  }

 private:
  // Clamps to the last token, which Run always makes End. Lookahead past the end therefore sees
  // End and never reads out of range.
  const Token& Peek(int ahead = 0) const {
    const std::size_t i = std::min(pos_ + ahead, t_.size() - 1);
    return t_[i];
  }
  // Matches only punctuators and keywords, so a string token "if" or a Name never satisfies
  // Is("if").
  bool Is(const char* text) const {
    const Token& t = Peek();
    return (t.type == Tok::Punct || t.type == Tok::Keyword) && t.text == text;
  }
  bool Accept(const char* text) {
    if (!Is(text)) return false;
    ++pos_;
    return true;
  }
  // A line of 0 means the current token's line; callers pass a line when the error belongs to an
  // earlier construct.
  [[noreturn]] void Fail(const std::string& message, int line = 0) {
    throw ScriptError(file_, line ? line : Peek().line, message);
  }
  std::string Describe(const Token& t) const {
    switch (t.type) {
      case Tok::End:
        return "end of file";
      case Tok::String:
        return "a string";
      case Tok::Number:
        return "a number";
      default:
        return "'" + t.text + "'";
    }
  }
  void Expect(const char* text) {
    if (!Accept(text)) Fail(std::string("expected '") + text + "' but found " + Describe(Peek()));
  }
  // Accepts only Name tokens, so "var if" fails with "expected a variable name but found 'if'".
  std::string Name(const char* what) {
    if (Peek().type != Tok::Name) Fail(std::string("expected ") + what + " but found " + Describe(Peek()));
    return t_[pos_++].text;
  }
  // Takes the current token's line. The two-argument form is for a line captured before tokens
  // were consumed.
  NodePtr Make(NodeKind kind) { return std::make_unique<Node>(kind, Peek().line); }
  NodePtr Make(NodeKind kind, int line) { return std::make_unique<Node>(kind, line); }

  // A statement ends with ";", or without one before "}", at the end of the file or at a line break.
  void EndStatement() {
    // The line-break test looks at the next token; e.g. in "a = 1\nb = 2" the first statement ends
    // because b has a break before it.
    if (Accept(";")) return;
    if (Is("}") || Peek().type == Tok::End || Peek().newline_before) return;
    Fail("expected ';' but found " + Describe(Peek()));
  }

  NodePtr Statement() {
    // A reference into t_; the vector is never changed while parsing, so t stays valid after pos_
    // moves, as the Empty node below relies on.
    const Token& t = Peek();
    if (t.type == Tok::Punct) {
      if (t.text == "{") return BlockStatement();
      if (t.text == ";") {
        ++pos_;
        return Make(NodeKind::Empty, t.line);
      }
    }
    if (t.type == Tok::Keyword) {
      const std::string& k = t.text;
      if (k == "var") {
        // VarList consumes "var" itself, which is why pos_ is not advanced here.
        auto node = VarList();
        EndStatement();
        return node;
      }
      if (k == "function") {
        ++pos_;
        // A function statement must have a name; as an expression the name is optional.
        auto fn = FunctionRest(true);
        return fn;
      }
      if (k == "if") return IfStatement();
      if (k == "while") {
        auto node = Make(NodeKind::While);
        ++pos_;
        node->kids.push_back(Condition());
        node->kids.push_back(Statement());
        return node;
      }
      if (k == "do") {
        auto node = Make(NodeKind::DoWhile);
        ++pos_;
        node->kids.push_back(Statement());
        if (!Accept("while")) Fail("expected 'while' after the body of 'do'");
        node->kids.push_back(Condition());
        EndStatement();
        return node;
      }
      if (k == "for") return ForStatement();
      if (k == "switch") return SwitchStatement();
      if (k == "break" || k == "continue") {
        auto node = Make(k == "break" ? NodeKind::Break : NodeKind::Continue);
        ++pos_;
        // A name on the same line would be a label, which is refused. A name on the next line
        // instead starts a new statement.
        if (Peek().type == Tok::Name && !Peek().newline_before) Fail("labelled " + k + " is not supported");
        EndStatement();
        return node;
      }
      if (k == "return") {
        auto node = Make(NodeKind::Return);
        ++pos_;
        // The value is parsed only if it begins on the same line and is not ";", "}" or end of
        // file. So "return\nx" returns nothing, and x becomes a separate statement.
        if (!Is(";") && !Is("}") && Peek().type != Tok::End && !Peek().newline_before) {
          node->kids.push_back(Expression());
        }
        EndStatement();
        return node;
      }
      if (k == "throw") {
        auto node = Make(NodeKind::Throw);
        ++pos_;
        if (Peek().newline_before) Fail("'throw' needs its value on the same line");
        node->kids.push_back(Expression());
        EndStatement();
        return node;
      }
      if (k == "try") return TryStatement();
      // Clause keywords met outside their construct get a message naming the construct, instead of
      // a generic "unexpected".
      if (k == "else") Fail("'else' without 'if'");
      if (k == "case" || k == "default") Fail("'" + k + "' outside 'switch'");
      if (k == "catch" || k == "finally") Fail("'" + k + "' without 'try'");
    }
    // Anything not caught above, including a leading Name, "(" or "new", is parsed as an
    // expression statement.
    auto node = Make(NodeKind::ExpressionStatement);
    node->kids.push_back(Expression());
    EndStatement();
    return node;
  }

  NodePtr BlockStatement() {
    auto node = Make(NodeKind::Block);
    Expect("{");
    while (!Accept("}")) {
      // The message names the line of the opening brace, taken from the node when it was made.
      if (Peek().type == Tok::End) Fail("'{' of line " + std::to_string(node->line) + " is not closed");
      node->kids.push_back(Statement());
    }
    return node;
  }

  NodePtr Condition() {
    Expect("(");
    auto e = Expression();
    Expect(")");
    return e;
  }

  // Names and kids are parallel, with a null kid where there is no initializer; e.g. "var a, b =
  // 2" gives names {a, b} and kids {null, 2}. noIn keeps "in" out of initializers in a for header.
  NodePtr VarList(bool noIn = false) {
    auto node = Make(NodeKind::Var);
    Expect("var");
    do {
      node->names.push_back(Name("a variable name"));
      node->kids.push_back(Accept("=") ? Assignment(noIn) : nullptr);
    } while (Accept(","));
    return node;
  }

  NodePtr IfStatement() {
    auto node = Make(NodeKind::If);
    ++pos_;
    node->kids.push_back(Condition());
    node->kids.push_back(Statement());
    // Because the inner IfStatement takes an "else" first, an else binds to the nearest if.
    if (Accept("else")) node->kids.push_back(Statement());
    return node;
  }

  NodePtr ForStatement() {
    const int line = Peek().line;
    ++pos_;
    Expect("(");
    // for (var x in o) and for (x in o)
    if ((Is("var") && Peek(1).type == Tok::Name && Peek(2).type == Tok::Keyword && Peek(2).text == "in") ||
        (Peek().type == Tok::Name && Peek(1).type == Tok::Keyword && Peek(1).text == "in")) {
      auto node = Make(NodeKind::ForIn, line);
      // flag records whether the loop variable was declared with var; text holds its name, and
      // kids are the object and the body.
      node->flag = Accept("var");
      node->text = Name("a variable name");
      Expect("in");
      node->kids.push_back(Expression());
      Expect(")");
      node->kids.push_back(Statement());
      return node;
    }
    // A For node always has four kids, init, test, update and body, with null for each omitted
    // part.
    auto node = Make(NodeKind::For, line);
    if (Is(";"))
      node->kids.push_back(nullptr);
    else if (Is("var"))
      node->kids.push_back(VarList(true));
    else
      node->kids.push_back(Expression(true));
    Expect(";");
    node->kids.push_back(Is(";") ? nullptr : Expression());
    Expect(";");
    node->kids.push_back(Is(")") ? nullptr : Expression());
    Expect(")");
    node->kids.push_back(Statement());
    return node;
  }

  // Kids are the discriminant, then one Case per clause in source order. A Case's first kid is its
  // test, or null for default, followed by its statements.
  NodePtr SwitchStatement() {
    auto node = Make(NodeKind::Switch);
    ++pos_;
    node->kids.push_back(Condition());
    Expect("{");
    bool seen_default = false;
    while (!Accept("}")) {
      auto c = Make(NodeKind::Case);
      if (Accept("case")) {
        c->kids.push_back(Expression());
      } else if (Accept("default")) {
        if (seen_default) Fail("a second 'default' in one 'switch'");
        seen_default = true;
        c->kids.push_back(nullptr);
      } else {
        Fail("expected 'case' or 'default' but found " + Describe(Peek()));
      }
      Expect(":");
      // A clause's statements run up to the next case, default or the closing brace.
      while (!Is("case") && !Is("default") && !Is("}")) {
        if (Peek().type == Tok::End) Fail("'switch' of line " + std::to_string(node->line) + " is not closed");
        c->kids.push_back(Statement());
      }
      node->kids.push_back(std::move(c));
    }
    return node;
  }

  // Kids are always three: the try block, the catch block or null, and the finally block or null.
  // The caught name is kept in text.
  NodePtr TryStatement() {
    auto node = Make(NodeKind::Try);
    ++pos_;
    node->kids.push_back(BlockStatement());
    if (Accept("catch")) {
      Expect("(");
      node->text = Name("the name of the caught value");
      Expect(")");
      node->kids.push_back(BlockStatement());
    } else {
      node->kids.push_back(nullptr);
    }
    if (Accept("finally"))
      node->kids.push_back(BlockStatement());
    else
      node->kids.push_back(nullptr);
    // Reported at the line of "try" itself, not at the token where parsing stopped.
    if (!node->kids[1] && !node->kids[2]) Fail("'try' needs 'catch' or 'finally'", node->line);
    return node;
  }

  // After "function": an optional name, the parameters and the body.
  NodePtr FunctionRest(bool statement) {
    // flag is true for a statement. text is the name, left empty for an anonymous expression, and
    // names holds the parameters.
    auto node = Make(NodeKind::Function);
    node->flag = statement;
    if (statement)
      node->text = Name("a function name");
    else if (Peek().type == Tok::Name)
      node->text = t_[pos_++].text;
    Expect("(");
    if (!Is(")")) {
      do {
        node->names.push_back(Name("a parameter name"));
      } while (Accept(","));
    }
    Expect(")");
    auto body = BlockStatement();
    // The body's statements become the function's kids directly, so no Block node sits between
    // them.
    node->kids = std::move(body->kids);
    return node;
  }

  // A single expression is returned as is. "a, b, c" becomes one flat Sequence with three kids.
  NodePtr Expression(bool noIn = false) {
    auto first = Assignment(noIn);
    if (!Is(",")) return first;
    auto seq = Make(NodeKind::Sequence, first->line);
    seq->kids.push_back(std::move(first));
    while (Accept(",")) seq->kids.push_back(Assignment(noIn));
    return seq;
  }

  // The node kinds that assignment, delete and increments may operate on.
  static bool IsTarget(const Node& n) {
    return n.kind == NodeKind::Identifier || n.kind == NodeKind::Member || n.kind == NodeKind::Index;
  }

  // Any punctuator ending in "=" other than the comparisons is an assignment operator, so "=",
  // "+=" and ">>>=" all qualify, and text keeps the full operator. The right side recurses, making
  // "a = b = 1" into Assign(a, Assign(b, 1)).
  NodePtr Assignment(bool noIn) {
    auto left = ConditionalExpr(noIn);
    const Token& t = Peek();
    if (t.type == Tok::Punct && !t.text.empty() && t.text.back() == '=' && t.text != "==" && t.text != "===" &&
        t.text != "!=" && t.text != "!==" && t.text != "<=" && t.text != ">=") {
      // The left side is parsed first and checked afterwards, so "1 = 2" and "f() = 1" fail here.
      if (!IsTarget(*left)) Fail("cannot assign to this expression");
      auto node = Make(NodeKind::Assign, left->line);
      node->text = t.text;
      ++pos_;
      node->kids.push_back(std::move(left));
      node->kids.push_back(Assignment(noIn));
      return node;
    }
    return left;
  }

  // The middle branch uses Assignment(false) because ":" delimits it, so "in" is allowed there.
  // The else branch recurses, making "a ? b : c ? d : e" group to the right.
  NodePtr ConditionalExpr(bool noIn) {
    auto test = LogicalOr(noIn);
    if (!Accept("?")) return test;
    auto node = Make(NodeKind::Conditional, test->line);
    node->kids.push_back(std::move(test));
    node->kids.push_back(Assignment(false));
    Expect(":");
    node->kids.push_back(Assignment(noIn));
    return node;
  }

  // Left-associative loop; "a || b || c" becomes Logical(Logical(a, b), c). LogicalAnd is called
  // for each operand, so && binds tighter than ||.
  NodePtr LogicalOr(bool noIn) {
    auto left = LogicalAnd(noIn);
    while (Is("||")) {
      ++pos_;
      auto node = Make(NodeKind::Logical, left->line);
      node->text = "||";
      node->kids.push_back(std::move(left));
      node->kids.push_back(LogicalAnd(noIn));
      left = std::move(node);
    }
    return left;
  }

  NodePtr LogicalAnd(bool noIn) {
    auto left = Binary(0, noIn);
    while (Is("&&")) {
      ++pos_;
      auto node = Make(NodeKind::Logical, left->line);
      node->text = "&&";
      node->kids.push_back(std::move(left));
      node->kids.push_back(Binary(0, noIn));
      left = std::move(node);
    }
    return left;
  }

  // Level indexes kBinaryLevels. Each level parses its operands one level higher and loops to
  // group to the left, and past the last level it reaches Unary. For "1 + 2 * 3", the + level
  // takes 1, and its right operand, parsed at the * level, takes 2 * 3.
  NodePtr Binary(std::size_t level, bool noIn) {
    if (level == kBinaryLevels.size()) return Unary();
    auto left = Binary(level + 1, noIn);
    for (;;) {
      const Token& t = Peek();
      if (t.type != Tok::Punct && t.type != Tok::Keyword) return left;
      bool found = false;
      for (const auto& op : kBinaryLevels[level]) found = found || op == t.text;
      // With noIn, "in" simply ends the expression so a for header can continue. Otherwise the
      // next line rejects it, so "in" never becomes a Binary node.
      if (!found || (noIn && t.text == "in")) return left;
      if (t.text == "in") Fail("the operator 'in' is not supported; use 'for (... in ...)' or a lookup");
      auto node = Make(NodeKind::Binary, left->line);
      node->text = t.text;
      ++pos_;
      node->kids.push_back(std::move(left));
      node->kids.push_back(Binary(level + 1, noIn));
      left = std::move(node);
    }
  }

  // Prefix operators nest by recursion, e.g. "!-x". Their operand comes through Postfix, so "-a.b"
  // negates the member rather than a.
  NodePtr Unary() {
    const Token& t = Peek();
    if ((t.type == Tok::Punct && (t.text == "!" || t.text == "-" || t.text == "+" || t.text == "~")) ||
        (t.type == Tok::Keyword && (t.text == "typeof" || t.text == "void" || t.text == "delete"))) {
      auto node = Make(NodeKind::Unary);
      node->text = t.text;
      ++pos_;
      node->kids.push_back(Unary());
      if (node->text == "delete" && !IsTarget(*node->kids[0])) Fail("'delete' needs a variable or a member");
      return node;
    }
    // The operand is checked after parsing, so "++1" and "++f()" fail.
    if (t.type == Tok::Punct && (t.text == "++" || t.text == "--")) {
      auto node = Make(NodeKind::PreIncrement);
      node->text = t.text;
      ++pos_;
      node->kids.push_back(Unary());
      if (!IsTarget(*node->kids[0])) Fail("'" + node->text + "' needs a variable or a member");
      return node;
    }
    auto e = Postfix();
    return e;
  }

  NodePtr Postfix() {
    auto e = CallOrMember();
    const Token& t = Peek();
    // A postfix operator needs to be on the same line as its operand. So "a\n++b" is the statement
    // a followed by the statement ++b.
    if (t.type == Tok::Punct && (t.text == "++" || t.text == "--") && !t.newline_before) {
      if (!IsTarget(*e)) Fail("'" + t.text + "' needs a variable or a member");
      auto node = Make(NodeKind::PostIncrement, e->line);
      node->text = t.text;
      ++pos_;
      node->kids.push_back(std::move(e));
      return node;
    }
    return e;
  }

  // Arguments are appended after the existing kids, so a Call's or New's callee stays at kids[0].
  void Arguments(Node& call) {
    Expect("(");
    if (!Is(")")) {
      do {
        call.kids.push_back(Assignment(false));
      } while (Accept(","));
    }
    Expect(")");
  }

  NodePtr CallOrMember() {
    NodePtr e;
    if (Is("new")) {
      e = Make(NodeKind::New);
      ++pos_;
      // The constructor: a primary with members, but no call, which belongs to the new.
      auto callee = Primary();
      for (;;) {
        if (Accept(".")) {
          auto m = Make(NodeKind::Member, callee->line);
          m->text = MemberName();
          m->kids.push_back(std::move(callee));
          callee = std::move(m);
        } else if (Is("[")) {
          callee = IndexRest(std::move(callee));
        } else {
          break;
        }
      }
      e->kids.push_back(std::move(callee));
      // "new Foo" without parentheses keeps only the callee kid. In "new a.B(1).c", the call
      // belongs to new, and .c then applies to the result through the loop below.
      if (Is("(")) Arguments(*e);
    } else {
      e = Primary();
    }
    // Suffixes chain from left to right; e.g. "a.b[c](d)" becomes Call(Index(Member(a, b), c), d).
    for (;;) {
      if (Accept(".")) {
        auto m = Make(NodeKind::Member, e->line);
        m->text = MemberName();
        m->kids.push_back(std::move(e));
        e = std::move(m);
      } else if (Is("[")) {
        e = IndexRest(std::move(e));
      } else if (Is("(")) {
        auto call = Make(NodeKind::Call, e->line);
        call->kids.push_back(std::move(e));
        Arguments(*call);
        e = std::move(call);
      } else {
        return e;
      }
    }
  }

  // Any name may follow a dot, keywords included (xml.delete is rare, but node.nodeName.length is not).
  std::string MemberName() {
    // Keywords are let through here, so "o.delete" and "o.default" parse as member names.
    const Token& t = Peek();
    if (t.type != Tok::Name && t.type != Tok::Keyword) Fail("expected a member name after '.'");
    ++pos_;
    return t.text;
  }

  // The index is a full Expression, so "o[a, b]" indexes with a Sequence.
  NodePtr IndexRest(NodePtr object) {
    auto node = Make(NodeKind::Index, object->line);
    Expect("[");
    node->kids.push_back(std::move(object));
    node->kids.push_back(Expression());
    Expect("]");
    return node;
  }

  NodePtr Primary() {
    const Token& t = Peek();
    switch (t.type) {
      case Tok::Number: {
        auto node = Make(NodeKind::Number);
        node->number = t.number;
        ++pos_;
        return node;
      }
      case Tok::String: {
        auto node = Make(NodeKind::String);
        node->text = t.text;
        ++pos_;
        return node;
      }
      case Tok::Name: {
        auto node = Make(NodeKind::Identifier);
        node->text = t.text;
        ++pos_;
        return node;
      }
      case Tok::Keyword: {
        // These keywords become literal nodes. Other keywords, apart from "function", fall through
        // to the final error.
        static const std::pair<const char*, NodeKind> kLiterals[] = {{"this", NodeKind::This},
                                                                     {"true", NodeKind::True},
                                                                     {"false", NodeKind::False},
                                                                     {"null", NodeKind::Null},
                                                                     {"undefined", NodeKind::Undefined}};
        for (const auto& [word, kind] : kLiterals) {
          if (t.text == word) {
            ++pos_;
            return Make(kind, t.line);
          }
        }
        if (t.text == "function") {
          ++pos_;
          return FunctionRest(false);
        }
        break;
      }
      case Tok::Punct:
        // Parentheses return the inner node with no wrapper, so "(a) = 1" still passes the
        // assignment target check.
        if (t.text == "(") {
          ++pos_;
          auto e = Expression();
          Expect(")");
          return e;
        }
        if (t.text == "[") {
          auto node = Make(NodeKind::ArrayLiteral);
          ++pos_;
          if (!Is("]")) {
            do {
              // A single trailing comma is allowed, so "[1, 2,]" has two elements. An empty slot
              // such as "[1,,2]" fails inside Assignment.
              if (Is("]")) break;  // a trailing comma
              node->kids.push_back(Assignment(false));
            } while (Accept(","));
          }
          Expect("]");
          return node;
        }
        if (t.text == "{") {
          auto node = Make(NodeKind::ObjectLiteral);
          ++pos_;
          if (!Is("}")) {
            do {
              if (Is("}")) break;
              const Token& key = Peek();
              // Names, keywords and strings give their text as the key, and names stays parallel
              // to kids. A number gives its whole value as text; e.g. {1: x} has key "1" and {2.0:
              // x} has key "2".
              if (key.type == Tok::Name || key.type == Tok::Keyword || key.type == Tok::String) {
                node->names.push_back(key.text);
              } else if (key.type == Tok::Number) {
                node->names.push_back(std::to_string(static_cast<long long>(key.number)));
                // A fractional key such as 1.5 fails because converting it to an integer and back
                // does not give the same value.
                if (static_cast<double>(static_cast<long long>(key.number)) != key.number) {
                  Fail("a property name must be a name, a string or a whole number");
                }
              } else {
                Fail("expected a property name but found " + Describe(key));
              }
              ++pos_;
              Expect(":");
              node->kids.push_back(Assignment(false));
            } while (Accept(","));
          }
          Expect("}");
          return node;
        }
        break;
      default:
        break;
    }
    // Reached by every token kind that no case above returned for, e.g. ")" or "else" where an
    // expression should begin.
    Fail("unexpected " + Describe(t));
  }

  // Always ends with the End token, which Peek relies on.
  std::vector<Token> t_;
  const std::string& file_;
  std::size_t pos_ = 0;
};

}  // namespace

// The lexer runs over the whole source before parsing begins. A lexical error anywhere in the text
// is therefore reported ahead of a syntax error, even one on an earlier line.
NodePtr ParseScript(const std::string& source, const std::string& fileName) {
  Lexer lexer(source, fileName);
  Parser parser(lexer.Run(), fileName);
  return parser.Program();
}

}  // namespace zv::script
