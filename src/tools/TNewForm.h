#pragma once

#include <QWidget>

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

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    EditorState& m_state;
    const ViewerList& m_viewers;
    QWidget* m_owner;
};
