#pragma once

#include <QWidget>

class QGroupBox;
class QPlainTextEdit;
class QToolButton;
struct EditorContext;

// The search and replace tool window. It keeps no search state: the position is the text
// editor's selection, and both texts are read from the boxes at every press.
class TSearchForm : public QWidget
{
    Q_OBJECT
public:
    // owner: the main window, which the window stays with and hands the focus back to.
    TSearchForm(EditorContext& context, QWidget* owner);

    QGroupBox* GroupBox1 = nullptr;
    QPlainTextEdit* SearchMemo = nullptr;
    QToolButton* SpeedButton3 = nullptr; // 頭出し
    QToolButton* SpeedButton1 = nullptr; // 順方向検索
    QGroupBox* GroupBox2 = nullptr;
    QPlainTextEdit* NewMemo = nullptr;
    QToolButton* SpeedButton2 = nullptr; // 個別置換
    QToolButton* SpeedButton4 = nullptr; // 一括置換

    void FormShow();
    void FormHide();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButton2Click();
    void SpeedButton4Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPlainTextEdit* addMemo(QGroupBox* box, const char* name);
    QToolButton* addButton(QGroupBox* box, int left, int width, const QString& caption,
                           const char* name, void (TSearchForm::*handler)());
    void focusEditor();

    EditorContext& m_context;
    QWidget* m_owner;
};
