// The History grid over many results: it holds each row's R_ID and R_USER and reads the other cells
// only for the rows a grid on screen asks for, as it scrolls; the search filters the held rows
// without reading any; the CSV rows are read whole.
#include "reports/ui/report_grid_model.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <set>

#include "qt_wait.h"

namespace zv {
namespace {

const std::vector<std::string> kColumns = {"R_ID",        "R_USER",        "R_TITLE",     "R_REVISION",
                                           "R_USERSCORE", "R_USERPOINTS",  "R_MAXPOINTS", "R_STATUS",
                                           "R_TIMESTAMP", "R_TIMEELAPSED", "R_CUSTOM"};

// The whole stored row of result `id`: user "u<id>", score id % 100.
std::vector<std::optional<std::string>> StoredRow(std::int64_t id) {
  const std::string n = std::to_string(id);
  return {n,        "u" + n,      "Quiz",     "1",         std::to_string(id % 100), "7", "10",
          "passed", "2026-01-01", "00:01:00", std::nullopt};
}

class HistoryKeysTest : public ::testing::Test {
 protected:
  static constexpr int kResults = 5000;

  void SetUp() override {
    // Newest first, as the History view starts.
    for (int id = kResults; id >= 1; --id) keys.rows.push_back({std::to_string(id), "u" + std::to_string(id)});
    keys.columns = {"R_ID", "R_USER"};
    model.SetKeys(keys, [this](const std::vector<std::int64_t>& ids) {
      QueryTable table;
      table.columns = kColumns;
      for (std::int64_t id : ids) {
        EXPECT_TRUE(read.insert(id).second) << "read twice: " << id;
        table.rows.push_back(StoredRow(id));
      }
      return table;
    });
    grid.setModel(&model);
    grid.resize(500, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  }

  QString Shown(int row, int column) { return model.data(model.index(row, column), Qt::DisplayRole).toString(); }

  QueryTable keys;
  std::set<std::int64_t> read;
  ReportGridModel model{ReportView::History};
  QTableView grid;
};

TEST_F(HistoryKeysTest, OnlyTheRowsOnScreenAreRead) {
  EXPECT_EQ(model.rowCount(), kResults);
  ASSERT_FALSE(read.empty()) << "the grid painted no row";
  EXPECT_LT(read.size(), 300u);
  EXPECT_TRUE(read.count(kResults)) << "the top row";
  EXPECT_EQ(Shown(0, 4), "0%");  // 5000 % 100
  EXPECT_EQ(Shown(0, 5), "7/10 pts");

  // Scrolled to the end with the keyboard: the rows there are read, those between are not.
  ASSERT_TRUE(zv_test::AwaitKeyboard(&grid));
  QTest::keyClick(&grid, Qt::Key_End, Qt::ControlModifier);
  QApplication::processEvents();
  grid.viewport()->repaint();
  EXPECT_TRUE(read.count(1)) << "the bottom row";
  EXPECT_FALSE(read.count(kResults / 2));
  EXPECT_LT(read.size(), 600u);
  EXPECT_EQ(Shown(kResults - 1, 1), "u1");
  EXPECT_EQ(Shown(kResults - 1, 4), "1%");

  // The search looks only at the held users.
  const std::size_t before = read.size();
  model.SetSearch("u25");
  EXPECT_EQ(model.rowCount(), 111);  // u2599-u2500, u259-u250, u25
  EXPECT_EQ(model.RowOfId(2598), 1);
  EXPECT_EQ(model.RowOfId(25), 110);
  EXPECT_EQ(read.size(), before) << "the search or finding a row read rows";
  EXPECT_EQ(model.Value(1, "R_TITLE"), "Quiz");

  // The CSV rows are the shown rows, read whole.
  const QueryTable shown = model.ShownTable();
  ASSERT_EQ(shown.rows.size(), 111u);
  EXPECT_EQ(shown.columns, kColumns);
  EXPECT_EQ(shown.rows.back(), StoredRow(25));
}

}  // namespace
}  // namespace zv
