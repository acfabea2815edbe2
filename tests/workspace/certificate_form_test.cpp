// The certificate designer over a quiz folder: the installed files as a start, both files saved
// into the quiz folder on close, fields switched off keeping their place and font, properties
// applied to the selected field, fields never narrower than their text, another picture saved as
// JPEG, and a picture that failed to load left as it was.
#include "workspace/certificate_form.h"

#include <gtest/gtest.h>

#include <QFontComboBox>
#include <QListWidget>
#include <QToolButton>
#include <fstream>
#include <pugixml.hpp>

#include "design_test_kit.h"
#include "document/model/quiz.h"
#include "platform/atomic_file.h"
#include "qt_test_app.h"
#include "widgets/combo_box_light.h"

namespace {

using zv::TCertificateForm;

class CertificateFormTest : public zv_test::DesignFixture {
 protected:
  std::unique_ptr<TCertificateForm> Open() {
    auto form = std::make_unique<TCertificateForm>("Geography", quiz->QuizFolder);
    form->ShowError = [this](const QString& a, const QString& b) { errors << a + u'|' + b; };
    form->LoadCertificate();
    return form;
  }
  pugi::xml_node Saved(pugi::xml_document& doc) {
    EXPECT_TRUE(doc.load_file((quiz->QuizFolder / "certificate.xml").c_str()));
    return doc.document_element();
  }
  QStringList errors;
};

TEST_F(CertificateFormTest, StartsFromTheInstalledFilesAndSavesBothIntoTheQuizFolder) {
  std::filesystem::remove(quiz->QuizFolder / "certificate.xml");
  std::filesystem::remove(quiz->QuizFolder / "certificate.jpg");
  auto form = Open();
  EXPECT_FALSE(form->Picture().isNull());
  EXPECT_EQ(form->Layers[0]->Field.font_size, 20);  // from the installed certificate.xml
  EXPECT_EQ(form->Layers[0]->Text, "Geography");
  EXPECT_TRUE(form->SaveCertificate());  // new files in the project
  EXPECT_TRUE(std::filesystem::exists(quiz->QuizFolder / "certificate.jpg"));
  pugi::xml_document doc;
  EXPECT_STREQ(Saved(doc).child("QuizTitle").attribute("left").value(), "150");
  // Closing an untouched designer again changes nothing on disk.
  auto again = Open();
  EXPECT_FALSE(again->SaveCertificate());
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CertificateFormTest, AFieldSwitchedOffKeepsItsPlaceAndFont) {
  auto form = Open();
  const zv::TCertificateField score = form->Layers[2]->Field;
  form->CheckListBox->item(2)->setCheckState(Qt::Unchecked);
  EXPECT_FALSE(form->Layers[2]->isVisible());
  EXPECT_EQ(form->SelectedLayer(), nullptr);
  form->SaveCertificate();
  pugi::xml_document doc;
  pugi::xml_node e = Saved(doc).child("UserScore");
  EXPECT_STREQ(e.attribute("visible").value(), "0");
  EXPECT_EQ(e.attribute("left").as_double(), std::round(score.left));
  EXPECT_EQ(e.attribute("right").as_double(), std::round(score.right));
  EXPECT_EQ(e.child("font").child_value("name"), score.font_name);
  EXPECT_EQ(e.child("font").child("size").text().as_int(), score.font_size);
  // Ticking it again shows and selects it.
  form->CheckListBox->item(2)->setCheckState(Qt::Checked);
  EXPECT_EQ(form->SelectedLayer(), form->Layers[2]);
  EXPECT_FALSE(form->pProp->isHidden());
}

TEST_F(CertificateFormTest, PropertiesApplyToTheSelectedField) {
  auto form = Open();
  form->SelectLayer(form->Layers[1]);
  EXPECT_EQ(form->cbFontSize->currentText(), QString::number(form->Layers[1]->Field.font_size));
  const int height = form->Layers[1]->TextHeight;
  form->cbFontSize->setCurrentText(QStringLiteral("40"));
  EXPECT_EQ(form->Layers[1]->Field.font_size, 40);
  EXPECT_GT(form->Layers[1]->TextHeight, height);
  form->cbFontSize->setCurrentText(QStringLiteral("big"));  // not a whole number: the size stays
  EXPECT_EQ(form->Layers[1]->Field.font_size, 40);
  form->btItalic->setChecked(true);
  form->btUnderline->setChecked(true);
  form->btBold->setChecked(false);
  EXPECT_EQ(form->Layers[1]->Field.style, zv::kCertItalic | zv::kCertUnderline);
  EXPECT_EQ(form->Layers[0]->Field.font_size, 20);  // the others keep theirs
  // The installed file names a font this system may lack: it stays as long as no other is picked.
  EXPECT_EQ(form->Layers[1]->Field.font_name, "Tahoma");
  form->SaveCertificate();
  pugi::xml_document doc;
  EXPECT_STREQ(Saved(doc).child("UserID").child("font").child_value("style"), "iu");
}

TEST_F(CertificateFormTest, AFieldIsNeverNarrowerThanItsTextAndOneLineHigh) {
  auto form = Open();
  zv::TCTextLayer* layer = form->Layers[0];
  form->SelectLayer(layer);
  layer->Field.right = layer->Field.left + 3;
  layer->Field.bottom = layer->Field.top + 500;
  form->LayerChanged(layer);
  EXPECT_EQ(layer->Field.right - layer->Field.left, layer->TextWidth);
  EXPECT_EQ(layer->Field.bottom - layer->Field.top, layer->TextHeight);
  EXPECT_EQ(form->RubberBand->Layer(), layer);
  EXPECT_EQ(form->RubberBand->pos(), QPointF(layer->Field.left, layer->Field.top));
}

TEST_F(CertificateFormTest, AnotherPictureIsSavedAsJpeg) {
  auto form = Open();
  QImage png(40, 30, QImage::Format_ARGB32);
  png.fill(QColor(0, 128, 255, 128));
  form->SetPicture(png);
  form->SaveCertificate();
  const std::string bytes = zv::ReadFileBytes(quiz->QuizFolder / "certificate.jpg");
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0xD8);
  QImage back;
  ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size())));
  EXPECT_EQ(back.size(), QSize(40, 30));
}

TEST_F(CertificateFormTest, APictureThatFailedToLoadIsNotOverwritten) {
  const std::filesystem::path jpg = quiz->QuizFolder / "certificate.jpg";
  std::ofstream(jpg, std::ios::binary) << "damaged picture";
  auto form = Open();
  EXPECT_TRUE(form->Picture().isNull());
  form->SaveCertificate();
  EXPECT_EQ(zv::ReadFileBytes(jpg), "damaged picture");
  EXPECT_TRUE(std::filesystem::exists(quiz->QuizFolder / "certificate.xml"));
  EXPECT_TRUE(errors.isEmpty());
}

TEST_F(CertificateFormTest, ADamagedFileKeepsTheFieldsAsTheyWere) {
  std::ofstream(quiz->QuizFolder / "certificate.xml", std::ios::binary) << "<certificate><UserID visible=\"0\"";
  auto form = Open();
  for (zv::TCTextLayer* layer : form->Layers) {
    EXPECT_TRUE(layer->Field.visible);
    EXPECT_EQ(layer->Field.font_name, "Tahoma");
    EXPECT_EQ(layer->Field.font_size, 14);
  }
  EXPECT_EQ(form->CheckListBox->item(1)->checkState(), Qt::Checked);
}

}  // namespace
