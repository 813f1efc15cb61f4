// The HTML and MathML we write, opened by a real browser (headless Chromium): the parsed page
// keeps every formula as a math element and carries no script or handler from hostile input.
// Each run works in a temporary folder of its own; the screenshots are copied into the build tree
// (md-html-chromium/) for a person to look at.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "md_parser/inline.h"
#include "md_parser/math_write.h"
#include "md_parser/render.h"
#include "md_parser/render_html.h"

namespace {

namespace fs = std::filesystem;
using namespace md_parser;

const char* const kFormulas[] = {
    "x^2 + y^2 = r^2",
    "sqrt(b^2 - 4*a*c)",
    "(a+b)/(c+d)",
    "sum(i, i:=1, n) = (n*(n+1))/2",
    "int(f(x), a, b)",
    "lim(x->0, sin(x)/x) = 1",
    "[[a, b], [c, d]]",
    "binom(n, k)",
    "alpha Rightarrow beta",
    "f''(x) + abs(x) + norm(v) + floor(y)",
    "root(3, x) + vec(v) + log(2, x)",
};

const char* const kParagraphs[] = {
    "Some *emphasis*, **strong**, ***both***, ~~struck~~ and `code` with a [link](https://example.org \"t\").",
    "Inline math $x_1^2 + alpha$ and display $$sum(k, k:=1, n)$$ in text; see https://example.org/a).",
    "A [[Wiki Page|wiki link]], an image ![alt text](/none.png) and <b>bold raw html</b>.",
    ("Hostile: <img src=x onerror=alert(1)><script>alert(2)</script>[x](javascript:alert(3)) "
     "<a href=\"&#106;avascript:alert(4)\">a</a><svg onload=alert(5)>"),
    "A broken formula $1 +$ shows its error.",
};

std::string page_around(const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>md</title>"
         "<style>body{font:16px sans-serif;margin:16px}.icon-checkbox{width:1em;height:1em}</style>"
         "</head><body>" +
         body + "</body></html>";
}

std::string page() {
  std::string body;
  for (const char* f : kFormulas) {
    auto inline_html = math::to_html(f, false);
    auto display_html = math::to_html(f, true);
    EXPECT_TRUE(inline_html.ok() && display_html.ok()) << f;
    if (!inline_html.ok() || !display_html.ok()) continue;
    body += "<p>" + *inline_html + "</p>" + *display_html;
  }
  for (const char* p : kParagraphs) {
    body += "<p>" + render::render_inlines(inline_::parse_text(p), "/img/") + "</p>";
  }
  return page_around(body);
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::size_t count(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// Occurrences of `what` inside the markup of tags (escaped text does not count).
std::size_t count_in_tags(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find('<'); at != std::string::npos; at = s.find('<', at + 1)) {
    const std::size_t end = s.find('>', at);
    n += count(s.substr(at, end == std::string::npos ? std::string::npos : end - at), what);
  }
  return n;
}

// `file` copied to md-html-chromium/<as> in the build tree, through a name of this run's own
// renamed over the last copy, so a run that reads it sees one whole file. Best effort: the test
// has read what it checks already.
void keep_for_a_person(const fs::path& file, const std::string& as) {
  const fs::path dir = fs::path(QUARN_BINARY_DIR) / "md-html-chromium";
  const fs::path partial = dir / (as + "." + std::to_string(getpid()) + ".part");
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  if (fs::copy_file(file, partial, fs::copy_options::overwrite_existing, ignored)) {
    fs::rename(partial, dir / as, ignored);
  }
  fs::remove(partial, ignored);
}

// A folder of this run's own (the browser's profile, the page and what the browser wrote),
// removed with everything in it when the test is done: two runs of the tests at once, on one
// build or two, never share a profile or a file.
class RunFolder {
 public:
  RunFolder() {
    std::string pattern = (fs::temp_directory_path() / "quarn-md-chromium-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  ~RunFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }  // empty when none could be made

 private:
  fs::path path_;
};

// The page as the browser parsed it (its DOM); empty on failure. The screenshot is copied into
// the build tree (md-html-chromium/<name>.png, with the page beside it) for a person to look at.
std::string open_in_browser(const std::string& name, const std::string& page_html, int height) {
  const RunFolder run;
  EXPECT_FALSE(run.path().empty()) << "no temporary folder for the browser";
  if (run.path().empty()) return {};
  const fs::path html = run.path() / (name + ".html");
  const fs::path png = run.path() / (name + ".png");
  const fs::path dom = run.path() / (name + "-dom.html");
  const fs::path profile = run.path() / "profile";
  std::ofstream(html, std::ios::binary) << page_html;
  // Root cannot use the browser's sandbox; the page is our own file and is not interactive.
  const std::string browser = "timeout 90 chromium --headless --no-sandbox --disable-gpu "
                              "--no-first-run --user-data-dir='" + profile.string() + "' ";
  const std::string url = "'file://" + html.string() + "'";
  EXPECT_EQ(std::system((browser + "--dump-dom " + url + " > '" + dom.string() + "' 2>/dev/null").c_str()), 0);
  EXPECT_EQ(std::system((browser + "--window-size=1000," + std::to_string(height) + " --screenshot='" +
                         png.string() + "' " + url + " >/dev/null 2>&1").c_str()),
            0);
  EXPECT_TRUE(fs::exists(png) && fs::file_size(png) > 1000) << png;
  keep_for_a_person(html, name + ".html");
  keep_for_a_person(png, name + ".png");
  return read_file(dom);
}

TEST(MdHtmlChromium, BrowserParsesFormulasAndNoScript) {
  ASSERT_EQ(std::system("command -v chromium >/dev/null 2>&1"), 0)
      << "chromium is missing (scripts/packages.txt)";
  const std::string parsed = open_in_browser("page", page(), 2200);
  ASSERT_FALSE(parsed.empty());
  // Every formula, inline and display, came through as a math element of its own.
  const std::size_t formulas = std::size(kFormulas) * 2 + 2;  // two more in the paragraphs
  EXPECT_EQ(count(parsed, "<math"), formulas);
  EXPECT_EQ(count(parsed, "<mfrac"), 4u * 2);
  EXPECT_EQ(count(parsed, "<mtable"), 2u);
  EXPECT_EQ(count(parsed, "class=\"math-error\""), 1u);
  // Hostile input left no element or attribute that runs script.
  EXPECT_EQ(count(parsed, "<script"), 0u);
  EXPECT_EQ(count(parsed, "<svg"), 0u);
  EXPECT_EQ(count_in_tags(parsed, " on"), 0u);
  EXPECT_EQ(count_in_tags(parsed, "javascript"), 0u);
  EXPECT_EQ(count(parsed, "&lt;script&gt;alert(2)&lt;/script&gt;"), 1u);
  EXPECT_NE(parsed.find("href=\"wiki:Wiki Page\""), std::string::npos);
  EXPECT_NE(parsed.find("<b>bold raw html</b>"), std::string::npos);
}

// A whole document: every block kind, a task list, a table, a diagram and hostile code info.
TEST(MdHtmlChromium, BrowserParsesADocument) {
  ASSERT_EQ(std::system("command -v chromium >/dev/null 2>&1"), 0)
      << "chromium is missing (scripts/packages.txt)";
  namespace b = block_kind;
  auto inl = [](const char* text) { return inline_::parse_text(text); };
  auto para = [&](const char* text) { return MdBlock{b::Paragraph{inl(text)}}; };
  const std::vector<MdBlock> doc{
      MdBlock{b::Heading{1, inl("Title *em*")}},
      para("First [x](javascript:alert(1)) paragraph."),
      MdBlock{b::BlockQuote{{para("quoted")}}},
      MdBlock{b::CodeBlock{"int a = b < c;", "c\" onmouseover=\"alert(2)"}},
      MdBlock{b::CodeBlock{"A -> B: go\nB -> C", "diag"}},
      MdBlock{b::CodeBlock{"A[<script>]", "diag"}},
      MdBlock{b::CodeBlock{"x^2\n\ny/2", "math"}},
      MdBlock{b::BulletList{{MdListItem{{para("open")}, TaskState::Unchecked},
                            MdListItem{{para("done"), MdBlock{b::OrderedList{{MdListItem{{para("n")}}}}}},
                                       TaskState::Checked}}}},
      MdBlock{b::ThematicBreak{}},
      MdBlock{b::Table{{inl("h1"), inl("h2")}, {}, {{inl("a"), inl("b")}, {inl("c")}}}},
      MdBlock{b::HtmlBlock{"<script>alert(3)</script>"}},
      MdBlock{b::MathBlock{"sqrt(2)"}},
  };
  const std::string parsed = open_in_browser("document", page_around(render::render_html(doc)), 1600);
  ASSERT_FALSE(parsed.empty());
  EXPECT_EQ(count(parsed, "<h1>"), 1u);
  EXPECT_EQ(count(parsed, "<blockquote>"), 1u);
  EXPECT_EQ(count(parsed, "<ul class=\"task-list\">"), 1u);
  EXPECT_EQ(count(parsed, "<li class=\"task-list-item\">"), 2u);
  EXPECT_EQ(count(parsed, "<ol>"), 1u);
  EXPECT_EQ(count(parsed, "<td>"), 3u);
  EXPECT_EQ(count(parsed, "<hr>"), 1u);
  // Two checkbox icons and one diagram; the failed diagram is text.
  EXPECT_EQ(count(parsed, "<svg"), 3u);
  EXPECT_EQ(count(parsed, "class=\"node\""), 3u);
  EXPECT_EQ(count(parsed, "<pre class=\"diag-error\">"), 1u);
  EXPECT_EQ(count(parsed, "<math"), 3u);
  EXPECT_EQ(count(parsed, "<script"), 0u);
  // The hostile info text stayed inside the class value.
  EXPECT_EQ(count(parsed, "class=\"language-c&quot; onmouseover=&quot;alert(2)\""), 1u);
  EXPECT_EQ(count_in_tags(parsed, "onmouseover=\""), 0u);
  EXPECT_EQ(count_in_tags(parsed, "javascript"), 0u);
}

}  // namespace
