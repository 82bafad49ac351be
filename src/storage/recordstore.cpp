#include "recordstore.h"

#include "pagerecordstore.h"
#include "sqliterecordstore.h"

namespace vantrel {

std::unique_ptr<RecordStore> makeRecordStore(std::shared_ptr<Database> db, PageStorage &pages) {
    if (db) return std::make_unique<SqliteRecordStore>(std::move(db));
    return std::make_unique<PageRecordStore>(pages);
}

}  // namespace vantrel
