#include "markdown/render_estimate.h"

#include <algorithm>
#include <limits>

namespace norvane::markdown {
namespace {

bool is_mark(char c) {
  switch (c) {
    case '&': case '*': case '_': case '[': case ']': case '<': case '>': case '!': case '\'': case '"':
    case '~': case '\\': case '`': case '-': case '+': case '|':
      return true;
    default:
      return false;
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }

// What a table's delimiter row may hold, with the markers of the quotes and
// list items it may stand in.
bool may_stand_in_delimiter_row(char c) {
  return is_blank(c) || is_digit(c) || c == '|' || c == '-' || c == ':' || c == '>' || c == '*' || c == '+' || c == '.' ||
         c == ')';
}

// One line as the table count needs it.
struct LineShape {
  bool blank = true;
  bool delimiter_row = true;
  size_t dash_runs = 0;
  size_t pipes = 0;
};

// Rows and header cells of the tables a line may belong to. A table's
// header has as many cells as its delimiter row, and no more than the pipes
// of the line above it allow; a blank line ends every table.
class TableCells {
 public:
  void end_line(const LineShape& line) {
    if (line.blank) {
      columns_ = 0;
    } else if (line.delimiter_row && line.dash_runs > 0) {
      columns_ = std::max(columns_, std::min(line.dash_runs, pipes_above_ + 1));
    }
    cells_ += columns_;
    pipes_above_ = line.pipes;
  }
  size_t cells() const { return cells_; }

 private:
  size_t columns_ = 0;
  size_t pipes_above_ = 0;
  size_t cells_ = 0;
};

size_t saturating_add(size_t a, size_t b) { return a > std::numeric_limits<size_t>::max() - b ? std::numeric_limits<size_t>::max() : a + b; }

size_t saturating_product(size_t count, size_t cost) {
  return count > std::numeric_limits<size_t>::max() / cost ? std::numeric_limits<size_t>::max() : count * cost;
}

}  // namespace

RenderWork count_render_work(std::string_view markdown) {
  RenderWork work;
  work.bytes = markdown.size();
  work.lines = 1;
  TableCells tables;
  LineShape line;
  char previous = '\n';
  for (size_t i = 0; i < markdown.size(); ++i) {
    const char c = markdown[i];
    // "\r\n" ends one line, a lone "\r" one too.
    if (c == '\n' || (c == '\r' && (i + 1 == markdown.size() || markdown[i + 1] != '\n'))) {
      ++work.lines;
      tables.end_line(line);
      line = LineShape{};
      previous = c;
      continue;
    }
    if (c == '\r') continue;
    if (is_mark(c) || ((c == '.' || c == ')') && is_digit(previous))) ++work.marks;
    if (!is_blank(c)) line.blank = false;
    if (!may_stand_in_delimiter_row(c)) line.delimiter_row = false;
    if (c == '-' && previous != '-') ++line.dash_runs;
    if (c == '|') ++line.pipes;
    previous = c;
  }
  tables.end_line(line);
  work.cells = tables.cells();
  return work;
}

size_t render_memory_estimate(const RenderWork& work) {
  size_t total = kFixedCost;
  total = saturating_add(total, saturating_product(work.bytes, kByteCost));
  total = saturating_add(total, saturating_product(work.marks, kMarkCost));
  total = saturating_add(total, saturating_product(work.lines, kLineCost));
  return saturating_add(total, saturating_product(work.cells, kCellCost));
}

size_t render_memory_estimate(std::string_view markdown) { return render_memory_estimate(count_render_work(markdown)); }

}  // namespace norvane::markdown
