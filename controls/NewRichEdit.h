#pragma once

#include "platform/base/StringList.h"
#include "platform/base/Types.h"

#include <QTextEdit>

class CUserMessageTarget;

// Sent (synchronously) to the parent after files were dropped on the editor;
// the parent reads them with GetFileList.
inline constexpr UINT WM_EDIT_FILES_DROPPED = WM_USER + 120;
// Posted to the parent when the user chose Print in the editor's menu.
inline constexpr UINT WM_EDIT_PRINT = WM_USER + 121;
// Posted to the parent when the user chose Password in the editor's menu.
inline constexpr UINT WM_EDIT_PASSWORD = WM_USER + 129;

// The editor of a message's title or body. A right click opens its own menu
// (Cut, Copy, Paste, Print, and Password while the parent offers it; Print
// and Password are the parent's job), and files dropped on
// it are collected and handed to the parent. The parent is the nearest
// enclosing widget that receives user messages, unless a target is set.
class CNewRichEdit : public QTextEdit
{
    Q_OBJECT

public:
    // Commands of the context menu.
    static constexpr int ID_EDIT_CUT = 32829;
    static constexpr int ID_EDIT_COPY = 32830;
    static constexpr int ID_EDIT_PASTE = 32831;
    static constexpr int ID_EDIT_PRINT = 32860;
    static constexpr int ID_EDIT_PASSWORD = 32867;

    explicit CNewRichEdit(QWidget* parent = nullptr);

    // The full paths of the files of the last drop.
    const CStringList& GetFileList() const { return m_listDropped; }

    // Takes a drop of these paths as the drop handler does: folders are
    // refused (alone: with a message and nothing for the parent), other
    // items that cannot be read are skipped, the files go to the parent.
    void DropFiles(const QStringList& paths);
    // Runs one command of the context menu.
    void OnMenuCommand(int command);

    // One line without wrapping (a title), or wrapped lines (a body).
    void SetMultiLine(bool multiLine);
    // At most this many characters, counted as the editor counts its
    // positions (UTF-16 units; a line break is one); 0 for no limit. A key
    // that does not fit is refused and leaves text, caret and undo history
    // as they were; a paste or an input-method commit inserts only what fits,
    // cut on a character boundary.
    void LimitText(int maxChars);
    void SetNotifyTarget(CUserMessageTarget* target) { m_pTarget = target; }
    // Whether the menu offers "Password...": the parent shows a locked
    // message whose text tells the user to choose it from this menu.
    void OfferPassword(bool offered) { m_bOfferPassword = offered; }

protected:
    // Shows the context menu and returns the chosen command, 0 for none.
    virtual int TrackContextMenu(const QPoint& globalPos);

    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    CUserMessageTarget* Target() const;
    // Cuts text set by the program to the limit and to one line.
    void EnforceLimit();
    // How many characters may still go in when the selection and replaced
    // more characters give way.
    int Room(int replaced = 0) const;
    // text as this editor holds it (one line: breaks become blanks), cut to
    // at most room characters on a character boundary.
    QString Fit(QString text, int room) const;

    CStringList m_listDropped;
    CUserMessageTarget* m_pTarget = nullptr;
    bool m_bMultiLine = true;
    bool m_bOfferPassword = false;
    int m_nLimit = 0;
};
