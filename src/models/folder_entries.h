// The entries of one local folder as a file dialog lists them: its folders first, then the files
// whose names match the name filters (without regard to case), each group by name without
// regard to case; hidden entries (a name starting with ".") left out. The folder is read on a
// thread of its own and the listing published in one step; from the moment the folder changes
// until its listing arrives the model is empty, so no entry of the folder shown before can be
// seen or picked.
#pragma once

#include <QAbstractListModel>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace tarnwick {

struct FolderEntry {
    QString name;
    bool folder = false;
};

// What reading a folder gave: its entries in the order shown, or that it cannot be read.
struct FolderListing {
    std::vector<FolderEntry> entries;
    bool readable = true;
};

// Reads `folder` (a local path) as the model shows it. `filters` are wildcard patterns such as
// "*.json" ("*" or none lets every file through); `stop`, when set, ends the reading early.
FolderListing read_folder(const QString& folder, const QStringList& filters, const std::atomic<bool>* stop = nullptr);

// `FolderEntries` in QML.
class FolderEntries : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString folder READ folder WRITE setFolder NOTIFY folderChanged)
    Q_PROPERTY(QStringList nameFilters READ nameFilters WRITE setNameFilters NOTIFY nameFiltersChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    // Loading: the folder is being read (nothing is listed). Unreadable: it could not be read.
    enum class Status { Empty, Loading, Ready, Unreadable };
    Q_ENUM(Status)
    enum Role { FileNameRole = Qt::UserRole + 1, FilePathRole, FileIsDirRole };

    explicit FolderEntries(QObject* parent = nullptr);
    ~FolderEntries() override;

    QString folder() const { return folder_; }
    void setFolder(const QString& folder);
    QStringList nameFilters() const { return filters_; }
    void setNameFilters(const QStringList& filters);
    Status status() const { return status_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The entry's name, its whole path, and whether it is a folder ("" and false past the end).
    Q_INVOKABLE QString name(int row) const;
    Q_INVOKABLE QString path(int row) const;
    Q_INVOKABLE bool isFolder(int row) const;
    // The first row at `from` or after it (going round past the end) whose name starts with
    // `prefix` without regard to case; -1 when none does.
    Q_INVOKABLE int nextMatch(const QString& prefix, int from) const;

signals:
    void folderChanged();
    void nameFiltersChanged();
    void statusChanged();
    void countChanged();

private:
    // A thread reading a folder; told to stop once its folder is no longer wanted, and joined
    // once done (or when the model goes), so a change of folder never waits for it.
    struct Reader {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
        std::shared_ptr<std::atomic<bool>> done = std::make_shared<std::atomic<bool>>(false);
    };

    void reread();
    void joinDoneReaders();
    void publish(unsigned generation, std::shared_ptr<FolderListing> listing);
    void setStatus(Status status);

    QString folder_;
    QStringList filters_;
    Status status_ = Status::Empty;
    std::vector<FolderEntry> entries_;
    unsigned generation_ = 0;
    std::vector<Reader> readers_;  // the last one reads the folder shown
};

}  // namespace tarnwick
