#pragma once
// TDesignFrame: the Design page. The live player preview on top; below it the setting pages, each
// control mirroring one field of the quiz's design (or the quiz's width and height). A change is
// written back at once, marks the quiz modified and reaches the preview as design XML; a few need
// the preview movie rebuilt, which the refresh button offers. Element codes clicked in the preview
// choose the pages shown; the Styles menu loads and saves design presets.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/page_logic/design_controls.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace zv {

class DesignPageHost;
class DesignPreview;
class TColorButtonEx;
class TNewNotebook;
class TNewTabSet;
class TQuiz;
class TToolBtn;

// A design field that a control of the page edits: a field of the design itself, or a field of its
// player or slide fill.
template <class T>
struct DesignField {
  DesignField(T TQDesign::*field) : Of([field](TQDesign& d) -> T& { return d.*field; }) {}
  DesignField(TDesignFill TQDesign::*fill, T TDesignFill::*field)
      : Of([fill, field](TQDesign& d) -> T& { return (d.*fill).*field; }) {}
  std::function<T&(TQDesign&)> Of;
};

class TDesignFrame : public QWidget {
  Q_OBJECT

 public:
  // How long the page waits after a change for the next one before the preview gets the design.
  static constexpr int kDesignDelayMs = 120;

  TDesignFrame(QWidget* parent, DesignPageHost& host, std::unique_ptr<DesignPreview> preview);
  ~TDesignFrame() override;

  // The quiz the page edits; null while none is open.
  void SetQuiz(TQuiz* quiz);
  TQuiz* Quiz() const { return quiz_; }
  DesignPreview& Preview() const { return *preview_; }

  // Design fields -> controls, with storing blocked.
  void LoadDesignControls();
  // Controls -> design fields; marks the quiz modified and sends the design to the preview.
  void StoreDesign();
  // Rebuilds the preview movie (F5, the refresh buttons, "View all questions").
  void Refresh();
  // The tabs for a clicked player element ("" for none).
  void BuildDesignTabs(const std::string& element);
  // Ends element picking as a release of Select does.
  void EndPicking();
  // What a new or opened quiz starts with: no element, all questions, a fresh player.
  void ResetWorkspace();
  // Whether the preview holds all questions (switching to the page rebuilds otherwise).
  bool PreviewHoldsAll() const { return preview_all_; }
  // Loads a preset file into the design, reloads the controls and rebuilds the preview.
  void LoadPreset(const QString& file);
  // Saves the design as a preset; false after a failed write, which was reported.
  bool SavePreset(const QString& file);
  // Rebuilds the Styles menu from the design folders.
  void RebuildStylesMenu();
  // Shows the labels node at `index` of LabelNodes().
  void SelectLabelNode(int index);
  // Sets the "Fill Color" of the buttons page as a choice there does.
  void ChooseButtonFillColor(std::uint32_t bgr);
  // Selects tab `index` and shows its page.
  void SelectTab(int index);

  // Toolbar.
  QToolButton* btRefresh = nullptr;
  QToolButton* btNeedRefresh = nullptr;
  TToolBtn* btViewAllQuestions = nullptr;
  TToolBtn* btSelect = nullptr;
  TNewTabSet* TabSetQuestionsDesign = nullptr;
  QToolButton* btPresetStyles = nullptr;
  QMenu* ppmDesign = nullptr;
  QToolButton* btQuestionsDesignMinimize = nullptr;
  QToolButton* btQuestionsDesignMaximize = nullptr;
  TNewNotebook* NotebookQuestionsDesign = nullptr;

  // Layout.
  QSlider* tkWidth = nullptr;
  QLabel* edWidth = nullptr;
  QSlider* tkHeight = nullptr;
  QLabel* edHeight = nullptr;
  QToolButton* btPresetSize = nullptr;
  QToolButton* btEditCaptions = nullptr;
  QListWidget* cklGeneralLayout = nullptr;
  QComboBox* cbNumberingStyle = nullptr;
  QLineEdit* edInfoEmail = nullptr;
  QLineEdit* edInfoWebSite = nullptr;
  // Player.
  TColorButtonEx* clbBackgroundPage = nullptr;
  QComboBox* cbBackgroundFontName = nullptr;
  TToolBtn* btBackgroundFontEmbed = nullptr;
  QCheckBox* ckBackgroundRoundedCorders = nullptr;
  QCheckBox* ckBackgroundDropShadow = nullptr;
  QCheckBox* ckBackgroundBorder = nullptr;
  QWidget* pBackgroundBorder = nullptr;
  TColorButtonEx* clbBackgroundBorderColor = nullptr;
  QSlider* tkbBackgroundBorderSize = nullptr;
  QComboBox* cbBackgroundFillType = nullptr;
  QStackedWidget* pgcBackgroundFillType = nullptr;
  TColorButtonEx* clbBackgroundSolidColor = nullptr;
  TColorButtonEx* clbBackgroundGradientColor1 = nullptr;
  TColorButtonEx* clbBackgroundGradientColor2 = nullptr;
  QSlider* tkbBackgroundGradientAngle = nullptr;
  QComboBox* cbBackgroundPattern = nullptr;
  QToolButton* btBackgroundPatternBrowse = nullptr;
  QCheckBox* ckBackgroundTexture = nullptr;
  QWidget* pBackgroundTexture = nullptr;
  QComboBox* cbBackgroundTexture = nullptr;
  QToolButton* btBackgroundTextureBrowse = nullptr;
  QSlider* tkbBackgroundTextureAmount = nullptr;
  // Labels.
  QTreeWidget* twLabels = nullptr;
  QWidget* pLabels = nullptr;
  QComboBox* cbLabelSize = nullptr;
  TColorButtonEx* clbLabelColor = nullptr;
  QCheckBox* ckLabelBold = nullptr;
  QCheckBox* ckLabelItalic = nullptr;
  QCheckBox* ckLabelDropShadow = nullptr;
  QCheckBox* ckLabelGlow = nullptr;
  TColorButtonEx* clbLabelGlowColor = nullptr;
  QCheckBox* ckLabelBackground = nullptr;
  QWidget* pLabelBackground = nullptr;
  TColorButtonEx* clbLabelBorderColor = nullptr;
  QSlider* tkbLabelBorderWidth = nullptr;
  TColorButtonEx* clbLabelFillColor1 = nullptr;
  TColorButtonEx* clbLabelFillColor2 = nullptr;
  // Buttons.
  QListWidget* lsButtons = nullptr;
  QComboBox* cbButtonFontSize = nullptr;
  TColorButtonEx* clbButtonFontColor = nullptr;
  QCheckBox* ckButtonBold = nullptr;
  TColorButtonEx* clbVistaStyle = nullptr;
  TToolBtn* btAdvancedFillOptions = nullptr;
  QWidget* pAdvancedFillOptions = nullptr;
  TColorButtonEx* clbButtonBorderColor1 = nullptr;
  TColorButtonEx* clbButtonBorderColor2 = nullptr;
  TColorButtonEx* clbButtonFill[4] = {};
  // Effects.
  QCheckBox* ckSoundEffects = nullptr;
  QCheckBox* ckRolloverEffect = nullptr;
  TColorButtonEx* btRolloverColor = nullptr;
  // TOC.
  QCheckBox* ckTOC = nullptr;
  QWidget* pTOCOptions = nullptr;
  QCheckBox* ckTOCPoints = nullptr;
  QCheckBox* ckTOCIcons = nullptr;
  QCheckBox* ckTOCBackground = nullptr;
  QWidget* pTOCBackground = nullptr;
  TColorButtonEx* clbTOCBorderColor = nullptr;
  TColorButtonEx* clbTOCFillColor = nullptr;
  QCheckBox* ckTOCDropShadow = nullptr;
  QComboBox* cbTOCItemFontSize = nullptr;
  TColorButtonEx* clbTOCItemFontColor = nullptr;
  // Slide.
  QComboBox* cbPanelType = nullptr;
  QStackedWidget* pgcPanelDesign = nullptr;
  TColorButtonEx* clbPanelLineColor = nullptr;
  QSlider* tkbPanelLineSize = nullptr;
  QCheckBox* ckPanelDropShadow = nullptr;
  QSlider* tkbPanelTransparency = nullptr;
  QComboBox* cbPanelFillType = nullptr;
  QStackedWidget* pgcPanelFillType = nullptr;
  TColorButtonEx* clbPanelSolidColor = nullptr;
  TColorButtonEx* clbPanelGradientColor1 = nullptr;
  TColorButtonEx* clbPanelGradientColor2 = nullptr;
  QSlider* tkbPanelGradientAngle = nullptr;
  QComboBox* cbPanelPattern = nullptr;
  QToolButton* btPanelPatternBrowse = nullptr;
  QCheckBox* ckPanelBorder = nullptr;
  TColorButtonEx* clbPanelBorderColor = nullptr;
  QSlider* tkbPanelBorderWidth = nullptr;
  QCheckBox* ckPanelTextureEnable = nullptr;
  QComboBox* cbPanelTexture = nullptr;
  QToolButton* btPanelTextureBrowse = nullptr;
  QSlider* tkbPanelTextureAmount = nullptr;
  // Animations: the slide kinds (fade, push, cover, uncover), then for slide, question and answers
  // the speed (Fast, Medium, Slow) and direction (Left, Right, Bottom, Top) buttons.
  QCheckBox* ckAnimationSlide = nullptr;
  QCheckBox* ckAnimationQuestion = nullptr;
  QCheckBox* ckAnimationAnswers = nullptr;
  TToolBtn* btSlideKind[4] = {};
  TToolBtn* btSpeed[3][3] = {};
  TToolBtn* btDirection[3][4] = {};
  TToolBtn* btAnswersCascade = nullptr;
  QWidget* pSlideKinds = nullptr;
  QWidget* pAnimationSettings[3] = {};
  QWidget* pSlideDirections = nullptr;
  // Glyph styles: one radio button per style.
  QWidget* pRadioStyles = nullptr;
  QWidget* pCheckStyles = nullptr;
  std::vector<QRadioButton*> RadioStyles, CheckStyles;
  // Word Bank, Match, Order.
  TColorButtonEx* clbWordBankTextColor = nullptr;
  TColorButtonEx* clbWordBankBackgroundColor = nullptr;
  TColorButtonEx* clbWordBankDestBackgroundColor = nullptr;
  QComboBox* cbWordBankDestFontSize = nullptr;
  TColorButtonEx* clbWordBankDestFontColor = nullptr;
  QCheckBox* ckWordBankDestFontBold = nullptr;
  QCheckBox* ckWordBankDestFontItalic = nullptr;
  TColorButtonEx* clbChoiceBackgroundColor = nullptr;
  TColorButtonEx* clbMatchBackgroundColor = nullptr;
  TColorButtonEx* clbChoiceTextColor = nullptr;
  TColorButtonEx* clbMatchTextColor = nullptr;
  TColorButtonEx* clbOrderLineColor = nullptr;
  TColorButtonEx* clbOrderLineDragColor = nullptr;
  // Finish.
  QListWidget* cklStatus = nullptr;
  QListWidget* cklFeedbackCategories = nullptr;
  QListWidget* cklButtons = nullptr;
  QStackedWidget* pFinishOptions = nullptr;
  QCheckBox* ckReviewResponses = nullptr;
  QRadioButton* rbSaveKorvane = nullptr;
  QRadioButton* rbSaveCustom = nullptr;
  QLineEdit* edSaveResults = nullptr;
  QToolButton* btSaveResults = nullptr;

  // For tests: where the pages are and what a colour choice does.
  QWidget* Page(int index) const;
  // Sets a colour button as the author's choice does (only a real change counts).
  static void ChooseColor(TColorButtonEx* button, std::uint32_t bgr);

 private:
  struct Binding {
    std::function<void()> load;
    std::function<void()> store;
  };

  void BuildToolbar();
  void BuildPages();
  QWidget* BuildLayoutPage();
  QWidget* BuildPlayerPage();
  QWidget* BuildLabelsPage();
  QWidget* BuildButtonsPage();
  QWidget* BuildEffectsPage();
  QWidget* BuildTocPage();
  QWidget* BuildSlidePage();
  QWidget* BuildAnimationsPage();
  QWidget* BuildStylePage(bool radio);
  QWidget* BuildWordBankPage();
  QWidget* BuildMatchPage();
  QWidget* BuildOrderPage();
  QWidget* BuildFinishPage();

  // Control factories that bind one design field.
  QCheckBox* Check(const QString& caption, DesignField<bool> field, bool refresh = false);
  TColorButtonEx* Color(DesignField<std::uint32_t> field, bool refresh = false);
  QSlider* Track(int min, int max, const QString& suffix, QLabel** shown);
  QSlider* Track(int min, int max, const QString& suffix, DesignField<std::int32_t> field, bool refresh = false);
  TColorButtonEx* NewColorButton(const std::function<void()>& changed);
  void BindIndex(QComboBox* box, DesignField<std::uint8_t> field);
  void BindIndex(QComboBox* box, DesignField<TDesignFillType> field);
  void BindIndex(QComboBox* box, DesignField<TSlideType> field);
  template <class T>
  void BindCodeIndex(QComboBox* box, DesignField<T> field);
  void BindFileList(QComboBox* box, DesignField<std::string> field, bool last_is_custom);
  void OnChange(QWidget* control, bool refresh);
  void Changed(bool refresh);
  void ShowNeedRefresh();
  void UpdatePageLogic();

  void ShowLabelStyle();
  void StoreLabelStyle();
  void ShowButtonStyle();
  void StoreButtonStyle();
  void FillStylePage(bool radio);
  void StyleClicked(bool radio, const QString& name);
  void FillPatternLists();
  void PatternChosen(QComboBox* box, bool slide, bool texture);
  void BrowsePicture(bool slide, bool texture);
  void DesignPresetClick(QAction* action);
  void ShowSettings(bool show);
  void SelectClicked();
  void FinishListEntered(QListWidget* list);
  void SendDesign();

  DesignPageHost& host_;
  std::unique_ptr<DesignPreview> preview_;
  TQuiz* quiz_ = nullptr;
  bool loading_ = false;
  bool label_loading_ = false;
  bool preview_all_ = false;
  std::vector<Binding> bindings_;
  std::vector<DesignTab> tabs_;
  QTimer design_timer_;
  QWidget* settings_ = nullptr;  // tab row and pages
  QWidget* pages_holder_ = nullptr;
  QStackedWidget* layout_options_ = nullptr;
  std::vector<QTreeWidgetItem*> label_items_;
  int label_node_ = 0;
  int button_record_ = 0;
  std::uint32_t vista_color_ = 0;
};

}  // namespace zv
