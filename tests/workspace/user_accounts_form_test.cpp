// The user accounts editor and its file: the line rules of "ua.txt", the grid's round trip through
// the file, the refused comma in a user id, the row commands, import and export.
#include "workspace/user_accounts_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <string>

#include "document/files/user_accounts_list.h"
#include "platform/atomic_file.h"
#include "qt_test_app.h"

namespace {


namespace fs = std::filesystem;

// Each test gets its own folder under the temp directory, named with the process id so that test
// processes running at the same time do not share files. SetUp first removes anything left there
// by an earlier run that did not clean up.
class UserAccounts : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("zv_accounts_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    file = folder / "ua.txt";
  }
  void TearDown() override { fs::remove_all(folder); }

  // A cell with no item reads as an empty string, so a new row's untouched cells compare as empty
  // instead of being dereferenced as null.
  QString Cell(const zv::TUserAccountsForm& form, int row, int column) {
    const QTableWidgetItem* item = form.StringGrid->item(row, column);
    return item ? item->text() : QString();
  }

  fs::path folder, file;
};

// The second case splits "bob,pa,ss" at the first comma only. The third shows that a last line
// with no line ending is still read.
TEST(UserAccountsFile, LineRules) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<zv::UserAccount> expected;
  } const cases[] = {
      {"blanks around both parts are trimmed", "  anna ,  pw1 \r\n", {{"anna", "pw1"}}},
      {"split at the first comma", "bob,pa,ss\r\n", {{"bob", "pa,ss"}}},
      {"a line without a comma is left out", "carl pw\r\ndora,x", {{"dora", "x"}}},
      {"an empty user id with a password is kept", ",secret\n", {{"", "secret"}}},
      {"both parts empty is left out", " , \r\n\r\n", {}},
      {"8-bit text passes unchanged", "j\xFCrgen,\xE9t\xE9\r\n", {{"j\xFCrgen", "\xE9t\xE9"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(zv::ParseUserAccounts(c.text), c.expected) << c.name;
  // Rows whose two parts are both empty are dropped, while blanks inside a part are kept. Each row
  // ends in CRLF, so {"", "c"} gives ",c\r\n".
  EXPECT_EQ(zv::FormatUserAccounts({{" a", "b "}, {"", ""}, {"", "c"}}), " a,b \r\n,c\r\n");
  EXPECT_EQ(zv::UserAccountsExportName("list"), "list.txt");
  EXPECT_EQ(zv::UserAccountsExportName("list.TXT"), "list.TXT");
  // ".txt" is added unless the name already ends with it, compared without case; "list.txt.bak"
  // ends in ".bak", so it gets the extension.
  EXPECT_EQ(zv::UserAccountsExportName("list.txt.bak"), "list.txt.bak.txt");
}

TEST_F(UserAccounts, GridRoundTripThroughTheFileRefusingCommasInUserIds) {
  // The third line has no comma, so loading gives 2 rows. The blanks around bob and pw2 are
  // trimmed.
  zv::WriteFileAtomic(file, "anna,pw1\r\n  bob , pw2 \r\nno comma here\r\n");
  zv::TUserAccountsForm form(file);
  QStringList refused;
  form.ShowError = [&](const QString& text, const QString&) { refused << text; };
  ASSERT_TRUE(form.LoadFile(file));
  ASSERT_EQ(form.StringGrid->rowCount(), 2);
  EXPECT_EQ(Cell(form, 1, 0), "bob");
  EXPECT_EQ(Cell(form, 1, 1), "pw2");

  // A refused user id is reported once through ShowError, and the cell keeps its old text.
  EXPECT_FALSE(form.SetCell(0, 0, "an,na"));
  EXPECT_EQ(refused.size(), 1);
  EXPECT_EQ(Cell(form, 0, 0), "anna");
  // A comma in a password is safe: the line splits at the first comma.
  EXPECT_TRUE(form.SetCell(0, 1, "p,w"));
  // The new row lands at index 1, between anna and bob, as the saved order anna, carl, bob
  // confirms.
  form.AddRow();
  EXPECT_EQ(form.StringGrid->rowCount(), 3);
  EXPECT_EQ(form.StringGrid->currentRow(), 1);
  EXPECT_TRUE(form.SetCell(1, 0, "carl"));
  EXPECT_TRUE(form.SetCell(1, 1, "pw3"));

  form.SaveAndClose();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(zv::ReadFileBytes(file), "anna,p,w\r\ncarl,pw3\r\nbob,pw2\r\n");
  // The saved file must not be readable by other users.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::others_read, fs::perms::none);

  // A fresh form reading the saved file checks the round trip, including the comma kept inside a
  // password.
  zv::TUserAccountsForm again(file);
  ASSERT_TRUE(again.LoadFile(file));
  EXPECT_EQ(again.Accounts(), (std::vector<zv::UserAccount>{{"anna", "p,w"}, {"carl", "pw3"}, {"bob", "pw2"}}));
}

TEST_F(UserAccounts, RemovingTheOnlyRowLeavesAnEmptyOneAndOkDeletesTheFile) {
  zv::WriteFileAtomic(file, "anna,pw1\r\nbob,pw2\r\n");
  zv::TUserAccountsForm form(file);
  ASSERT_TRUE(form.LoadFile(file));
  form.show();
  QTableWidget* grid = form.StringGrid;
  // Clicks the last row so that it becomes current before the remove button is pressed.
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(1, 0)).center());
  ASSERT_EQ(grid->currentRow(), 1);
  QTest::mouseClick(form.btRemove, Qt::LeftButton);  // the last row: the one above becomes current
  EXPECT_EQ(form.StringGrid->rowCount(), 1);
  EXPECT_EQ(form.StringGrid->currentRow(), 0);
  // Removing the only row leaves one empty row. On OK, a grid holding only empty rows deletes the
  // file instead of writing an empty one.
  QTest::mouseClick(form.btRemove, Qt::LeftButton);
  EXPECT_EQ(form.StringGrid->rowCount(), 1);
  EXPECT_TRUE(Cell(form, 0, 0).isEmpty());
  form.SaveAndClose();
  EXPECT_FALSE(fs::exists(file));
}

TEST_F(UserAccounts, ImportAppendsAndExportAddsTheExtension) {
  const fs::path other = folder / "class.txt";
  zv::WriteFileAtomic(other, "dora,x\r\n");
  zv::TUserAccountsForm form(file);
  form.ChooseImportFile = [&] { return QString::fromStdString(other.string()); };
  // The first import fills the form's initial empty row instead of appending after it, so two
  // imports of one account give 2 rows, not 3.
  form.Import();  // into the one empty row
  form.Import();
  EXPECT_EQ(form.StringGrid->rowCount(), 2);

  form.ChooseExportFile = [&] { return QString::fromStdString((folder / "list").string()); };
  form.Export();
  // Export writes the grid's rows in the file format, with the ".txt" added to the chosen name.
  EXPECT_EQ(zv::ReadFileBytes(folder / "list.txt"), "dora,x\r\ndora,x\r\n");
  form.ChooseExportFile = [&] { return QString::fromStdString((folder / "list.TXT").string()); };
  form.Export();
  EXPECT_TRUE(fs::exists(folder / "list.TXT"));
  EXPECT_FALSE(fs::exists(file));  // only OK writes the quiz's accounts
}

}  // namespace
