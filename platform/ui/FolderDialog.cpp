#include "platform/ui/FolderDialog.h"

#include "platform/ui/FolderTreeFilter.h"
#include "platform/ui/QtString.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// An absolute path without "." or ".." parts or a closing separator; empty
// stays empty.
QString CleanFolder(const CString& folder)
{
    if (folder.IsEmpty())
        return QString();
    return QDir::cleanPath(QDir::current().absoluteFilePath(ToQString(folder)));
}

} // namespace

CFolderDialog::CFolderDialog(QWidget* parent, const CFolderRequest& request)
    : QDialog(parent), m_request(request)
{
    const QString title = ToQString(request.title);
    if (!title.isEmpty())
        setWindowTitle(title);

    QString root = CleanFolder(request.root);
    if (root.isEmpty())
        root = QDir::rootPath();
    // The folder shown at the start: the one asked for while it lies inside
    // the root and exists, else the root.
    QString shown = CleanFolder(request.initialFolder);
    if (shown.isEmpty() || !CFolderTreeFilter::IsSameOrBelow(shown, root) || !QFileInfo(shown).isDir())
        shown = root;

    m_pModel = new QFileSystemModel(this);
    m_pModel->setFilter(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    m_pModel->setRootPath(root);
    m_pFilter = new CFolderTreeFilter(root, shown, this);
    m_pFilter->setSourceModel(m_pModel);
    m_pFilter->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_pFilter->setSortLocaleAware(true);

    auto* prompt = new QLabel(title.isEmpty() ? QStringLiteral("Open") : title, this);

    m_pTree = new QTreeView(this);
    m_pTree->setModel(m_pFilter);
    m_pTree->setHeaderHidden(true);
    for (int column = 1; column < m_pFilter->columnCount(); ++column)
        m_pTree->hideColumn(column);
    m_pTree->setSortingEnabled(true);
    m_pTree->sortByColumn(0, Qt::AscendingOrder);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // The tree starts at the root's parent, where the filter leaves only the
    // root: the root is the one top item and nothing above it can be reached.
    const QString rootParent = root == QDir::rootPath() ? QString() : QFileInfo(root).path();
    m_pTree->setRootIndex(rootParent.isEmpty() ? QModelIndex()
                                               : m_pFilter->mapFromSource(m_pModel->index(rootParent)));

    if (request.statusText) {
        m_pStatus = new QLabel(this);
        m_pStatus->setObjectName(QStringLiteral("status"));
        // A long path must not widen the window; it is shortened in the middle.
        m_pStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_pOk = buttons->button(QDialogButtonBox::Ok);
    // Plain texts, as on the program's other dialogs; some desktop styles
    // would put pictures on the standard buttons.
    for (QAbstractButton* button : buttons->buttons())
        button->setIcon(QIcon());
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addWidget(m_pTree, 1);
    if (m_pStatus)
        layout->addWidget(m_pStatus);
    layout->addWidget(buttons);
    resize(360, 420);

    connect(m_pTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CFolderDialog::OnSelectionChanged);
    const QModelIndex start = m_pFilter->mapFromSource(m_pModel->index(shown));
    m_pTree->setCurrentIndex(start);
    m_pTree->scrollTo(start, QAbstractItemView::PositionAtCenter);
    // The folders above the start are listed in the background, and each
    // listing pushes it down: keep it in view until the user moves on.
    m_startPath = FromQString(shown);
    connect(m_pModel, &QFileSystemModel::directoryLoaded, this, [this](const QString& folder) {
        if (GetPath() == m_startPath && CFolderTreeFilter::IsSameOrBelow(ToQString(m_startPath), folder))
            m_pTree->scrollTo(m_pTree->currentIndex(), QAbstractItemView::PositionAtCenter);
    });
    OnSelectionChanged();
    m_pTree->setFocus();
}

CString CFolderDialog::GetPath() const
{
    const QModelIndex current = m_pTree->currentIndex();
    if (!current.isValid())
        return CString();
    const QString path = m_pModel->filePath(m_pFilter->mapToSource(current));
    return QFileInfo(path).isDir() ? FromQString(path) : CString();
}

void CFolderDialog::OnSelectionChanged()
{
    const CString path = GetPath();
    CString status;
    const bool allowed = m_request.selChanged ? m_request.selChanged(path, status) : !path.IsEmpty();
    m_pOk->setEnabled(allowed);
    if (!m_pStatus)
        return;
    m_statusText = ToQString(status.IsEmpty() ? path : status);
    ShowStatus();
}

void CFolderDialog::ShowStatus()
{
    if (!m_pStatus)
        return;
    m_pStatus->setText(
        m_pStatus->fontMetrics().elidedText(m_statusText, Qt::ElideMiddle, m_pStatus->width()));
    m_pStatus->setToolTip(m_statusText);
}

void CFolderDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    ShowStatus();
}
