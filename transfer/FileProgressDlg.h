#pragma once

#include "platform/base/String.h"
#include "platform/ui/WindowDrag.h"

#include <QDialog>

#include <functional>
#include <vector>

class CGradientProgressCtrl;
class CNewButton;
class QLabel;

// "File Sending.": one progress row per recipient of a running file send,
// each row a name and a bar over the files' total size, with a mark once the
// row is over (complete or failed). "Ok" closes the window once the send is
// done; "Cancel" asks whether to stop a running send.
class CFileProgressDlg : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 340;
    static constexpr int kRowHeight = 20;
    enum RowState
    {
        kInProgress = 1,
        kComplete = 2,
        kFailed = 3
    };

    explicit CFileProgressDlg(QWidget* parent = nullptr);

    // "Ok": the owner destroys the window. "Cancel" confirmed: the owner stops the send.
    void SetOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    void SetOnStop(std::function<void()> onStop) { m_onStop = std::move(onStop); }

    // Adds a row for a recipient; its bar runs from 0 to total.
    void AddTransfer(const CString& name, const CString& address, int total);
    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    CString GetAddress(int row) const;
    // The value at which every bar stands full.
    int GetTotal() const { return m_nTotal; }
    // The bar of the row, clamped to the total.
    void SetPos(int row, int pos);
    int GetPos(int row) const;
    // The row's current file ended: its bar stands full, and a row already
    // marked done is marked again (complete).
    void EndFile(int row);
    // TRUE: the send is over ("Ok" on, "Cancel" off); FALSE: it runs.
    void SetDone(bool done);
    bool IsBusy() const { return m_bBusy; }
    // The row is over: complete when its bar stands at the total, else failed.
    void MarkDone(int row);
    RowState GetState(int row) const;
    // False when a row failed.
    bool IsAllOk() const;
    // What "Cancel" does once the user confirmed the stop.
    void Stop();
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void OnOk();
    void OnCancelButton();
    void PlaceButtons();

    struct Row
    {
        CString name;
        CString address;
        CGradientProgressCtrl* bar = nullptr;
        QLabel* label = nullptr;
        RowState state = kInProgress;
    };
    std::vector<Row> m_rows;
    int m_nTotal = 0;
    bool m_bBusy = false;
    CNewButton* m_pOk = nullptr;
    CNewButton* m_pCancel = nullptr;
    std::function<void()> m_onClose;
    std::function<void()> m_onStop;
    CWindowDrag m_drag{this};
};
