#include "sentence/store.h"

#include "sentence/formatter_table.h"

namespace tideload {

void UpdateBlock(SentenceStore& store, const SentenceRecord& record) {
    const FormatterRow* row = FindFormatter(record.formatter);
    if (row != nullptr && row->update != nullptr) {
        row->update(store, record);
    }
}

void FetchBlock(const SentenceStore& store, SentenceRecord& record) {
    const FormatterRow* row = FindFormatter(record.formatter);
    if (row != nullptr && row->fetch != nullptr) {
        row->fetch(store, record);
    }
}

}  // namespace tideload
