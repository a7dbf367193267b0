#pragma once

#include <QStringView>
#include <QWidget>
#include <functional>

class RichEdit;
struct EditorState;
struct ViewerList;

// A viewer window: shows one text for reading only.
//
// The viewer list keeps the newest viewer. FormShow and FormHide act on that current viewer,
// not on the window whose event it is, so closing an older viewer stores the newer one's
// geometry.
class TNewForm : public QWidget
{
    Q_OBJECT
public:
    // owner: the main window, which owns every viewer.
    TNewForm(EditorState& state, const ViewerList& viewers, QWidget* owner);

    RichEdit* NewEdit = nullptr;

    void FormShow();
    void FormHide();

    // Set for a listing of findings: called with the line under the caret when the reader
    // double-clicks a line or presses Enter.
    std::function<void(QStringView line)> onFollow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void follow();

    EditorState& m_state;
    const ViewerList& m_viewers;
    bool m_inDoubleClick = false;
    QWidget* m_owner;
};
