/*
 * Lists one local folder for a file dialog and serves the result as a flat list model.
 * `read_folder` walks the folder, skips names starting with a dot, keeps every folder and the
 * files that match the wildcard filters, then sorts folders first and names without regard to
 * case. `setFolder` and `setNameFilters` call `reread`, which stops every running reader, empties
 * the model, bumps `generation_` and starts a new reader thread. That thread queues its listing
 * back to the model's thread, where `publish` takes it only if its generation is still current. A
 * reader stays in `readers_` until its thread is joined by `joinDoneReaders` or the destructor.
 */
#include "models/folder_entries.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace tarnwick {

FolderListing read_folder(const QString& folder, const QStringList& filters, const std::atomic<bool>* stop)
{
    namespace fs = std::filesystem;
    // Empty filter strings are skipped; when none is left, `patterns` stays empty and every file
    // matches.
    std::vector<QRegularExpression> patterns;
    for (const QString& filter : filters)
        if (!filter.isEmpty())
            patterns.push_back(QRegularExpression::fromWildcard(filter, Qt::CaseInsensitive));
    // A file matches when any one pattern matches. For example, with filters {"*.json", "*.txt"}
    // the name "Notes.TXT" is kept because the patterns ignore case.
    const auto matches = [&](const QString& name) {
        return patterns.empty()
            || std::any_of(patterns.begin(), patterns.end(), [&](const QRegularExpression& p) { return p.match(name).hasMatch(); });
    };

    FolderListing listing;
    std::error_code error;
    // The error-code overload never throws. A folder that is missing or cannot be opened gives an
    // empty listing marked unreadable.
    fs::directory_iterator it(fs::path(QFile::encodeName(folder).toStdString()), error);
    if (error) {
        listing.readable = false;
        return listing;
    }
    // A failed step ends the walk and marks the listing unreadable, but the entries read so far
    // are still sorted and returned.
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            listing.readable = false;
            break;
        }
        // A stopped read returns early and unsorted; the reader thread then does not publish it,
        // because it checks the same flag.
        if (stop && stop->load(std::memory_order_relaxed)) return listing;
        // `decodeName` undoes the `encodeName` used to open the folder, so the name shown is the
        // one the system stores.
        const QString name = QFile::decodeName(QByteArray::fromStdString(it->path().filename().native()));
        if (name.startsWith(QLatin1Char('.'))) continue;
        // A failure to tell the entry's kind is ignored: `is_directory` then yields false, and the
        // entry is filtered as a file.
        std::error_code kind_error;
        const bool is_folder = it->is_directory(kind_error);  // a link to a folder is a folder
        if (!is_folder && !matches(name)) continue;
        listing.entries.push_back({name, is_folder});
    }
    // Folders sort before files, then names compare without regard to case. Names that tie are
    // ordered case-sensitively so the order is fixed: "Beta", "alpha", "Alpha" become "Alpha",
    // "alpha", "Beta", since 'A' sorts before 'a'.
    std::sort(listing.entries.begin(), listing.entries.end(), [](const FolderEntry& a, const FolderEntry& b) {
        if (a.folder != b.folder) return a.folder;
        const int order = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    return listing;
}

FolderEntries::FolderEntries(QObject* parent) : QAbstractListModel(parent) {}

// Every reader is told to stop before any is joined, so the threads wind down together instead of
// one after another.
FolderEntries::~FolderEntries()
{
    for (Reader& reader : readers_) reader.stop->store(true);
    for (Reader& reader : readers_) reader.thread.join();
}

void FolderEntries::setFolder(const QString& folder)
{
    // Setting the same folder again starts no new read.
    if (folder == folder_) return;
    folder_ = folder;
    emit folderChanged();
    reread();
}

void FolderEntries::setNameFilters(const QStringList& filters)
{
    if (filters == filters_) return;
    filters_ = filters;
    emit nameFiltersChanged();
    reread();
}

// Only threads whose `done` flag is set are joined. Since setting that flag is the thread's last
// step, the join returns at once and never blocks the UI thread.
void FolderEntries::joinDoneReaders()
{
    for (auto it = readers_.begin(); it != readers_.end();) {
        if (it->done->load()) {
            it->thread.join();
            it = readers_.erase(it);
        } else {
            ++it;
        }
    }
}

void FolderEntries::reread()
{
    // The reader of the folder shown so far is stopped too; its listing, if already queued, is
    // discarded by the generation check in `publish`.
    for (Reader& reader : readers_) reader.stop->store(true);
    joinDoneReaders();
    ++generation_;  // a listing already on its way is dropped when it arrives
    // The model is reset even when it was already empty, but `countChanged` fires only when the
    // count really goes from above zero to zero.
    const bool had_rows = !entries_.empty();
    beginResetModel();
    entries_.clear();
    endResetModel();
    if (had_rows) emit countChanged();
    // An empty folder path means nothing to read: the status is Empty and no thread starts.
    if (folder_.isEmpty()) {
        setStatus(Status::Empty);
        return;
    }
    setStatus(Status::Loading);
    // A fresh Reader gets new stop and done flags. The thread captures copies of the folder, the
    // filters and the generation, so later changes do not reach a read already under way.
    Reader& reader = readers_.emplace_back();
    reader.thread = std::thread([this, folder = folder_, filters = filters_, stop = reader.stop, done = reader.done,
                                 generation = generation_] {
        // The listing is wrapped in a shared pointer so the queued lambda can carry it to the
        // model's thread.
        auto listing = std::make_shared<FolderListing>(read_folder(folder, filters, stop.get()));
        // Queued to the model's thread; the destructor joins this thread before the model goes,
        // and a queued call to a model deleted later is dropped with it.
        if (!stop->load())
            QMetaObject::invokeMethod(
                this, [this, generation, listing] { publish(generation, listing); }, Qt::QueuedConnection);
        // `done` is set only after the publish call has been queued, so `joinDoneReaders` joins a
        // thread that has nothing left to do.
        done->store(true);
    });
}

// Finished readers are joined here as well, since a listing's arrival usually means its thread has
// ended.
void FolderEntries::publish(unsigned generation, std::shared_ptr<FolderListing> listing)
{
    joinDoneReaders();
    // A listing from an older generation, that is, from a folder or filter set that has since been
    // replaced, is dropped.
    if (generation != generation_) return;
    beginResetModel();
    entries_ = std::move(listing->entries);
    endResetModel();
    // `reread` already announced the drop to zero, so only a non-empty listing changes the count
    // again.
    if (!entries_.empty()) emit countChanged();
    setStatus(listing->readable ? Status::Ready : Status::Unreadable);
}

void FolderEntries::setStatus(Status status)
{
    // A repeated status emits no signal.
    if (status == status_) return;
    status_ = status;
    emit statusChanged();
}

int FolderEntries::rowCount(const QModelIndex& parent) const
{
    // A list has no children, so any valid parent has zero rows.
    return parent.isValid() ? 0 : static_cast<int>(entries_.size());
}

QVariant FolderEntries::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty value, as do unknown roles. The display role answers with
    // the same name as `FileNameRole`.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    switch (role) {
    case Qt::DisplayRole:
    case FileNameRole: return name(index.row());
    case FilePathRole: return path(index.row());
    case FileIsDirRole: return isFolder(index.row());
    default: return {};
    }
}

QHash<int, QByteArray> FolderEntries::roleNames() const
{
    return {{FileNameRole, "fileName"}, {FilePathRole, "filePath"}, {FileIsDirRole, "fileIsDir"}};
}

QString FolderEntries::name(int row) const
{
    return row >= 0 && row < rowCount() ? entries_[static_cast<size_t>(row)].name : QString();
}

QString FolderEntries::path(int row) const
{
    if (row < 0 || row >= rowCount()) return {};
    // `cleanPath` collapses the doubled separator when the folder is the root, so "/" and "etc"
    // give "/etc" rather than "//etc".
    return QDir::cleanPath(folder_ + QLatin1Char('/') + entries_[static_cast<size_t>(row)].name);
}

bool FolderEntries::isFolder(int row) const
{
    return row >= 0 && row < rowCount() && entries_[static_cast<size_t>(row)].folder;
}

int FolderEntries::nextMatch(const QString& prefix, int from) const
{
    const int count = rowCount();
    if (prefix.isEmpty() || count == 0) return -1;
    // The search wraps from `from` back around to the row just before it. For example, with 5
    // rows, `from` 7 is clamped to 4 and rows 4, 0, 1, 2, 3 are tried; a negative `from` starts at
    // row 0.
    const int start = std::clamp(from, 0, count - 1);
    for (int step = 0; step < count; ++step) {
        const int row = (start + step) % count;
        if (entries_[static_cast<size_t>(row)].name.startsWith(prefix, Qt::CaseInsensitive)) return row;
    }
    return -1;
}

}  // namespace tarnwick
