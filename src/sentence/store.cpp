#include "sentence/store.h"

#include "sentence/formatter_table.h"

namespace tideload {

void UpdateBlock(SentenceStore& store, const SentenceRecord& record) {
    if (const FormatterRow* row = FindFormatter(record.formatter)) {
        UpdateBlock(store, record, *row);
    }
}

void UpdateBlock(SentenceStore& store, const SentenceRecord& record, const FormatterRow& row) {
    if (row.update != nullptr) {
        row.update(store, record);
    }
}

void FetchBlock(const SentenceStore& store, SentenceRecord& record) {
    const FormatterRow* row = FindFormatter(record.formatter);
    if (row != nullptr && row->fetch != nullptr) {
        row->fetch(store, record);
    }
}

}  // namespace tideload
