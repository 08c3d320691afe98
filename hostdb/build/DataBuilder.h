#pragma once

// The rows of the demo and generated databases: master data in proportion to the number of
// requisitions, then the requisitions themselves in every situation over the last 400 days.

#include <cstdint>

#include "platform/db/DateTime.h"

struct sqlite3;

namespace hostdb {

struct Scale {
    long long requisitions = 0;
    int materials = 0;  // besides the special ones of DemoFacts.h
    int employees = 0;  // besides the three named users
    int serviceOrders = 0;
    int attachments = 0;
    int openOrders = 0;         // purchase orders still open, beside the requisitions' own
    int requisitionDays = 400;  // requisition dates spread evenly over this many days up to today
    bool detailCases = false;   // the fixed requisitions of DemoFacts.h after the generated ones
};

Scale demoScale();
Scale generatorScale(long long requisitions, int requisitionDays);

struct DataSummary {
    long long lastRequisitionNumber = 0;
    long long lastAttachmentId = 0;
};

// Writes every row; the caller holds the transaction and creates indexes and triggers after.
DataSummary buildData(sqlite3* db, const Scale& scale, std::uint32_t seed, db::DateTime today);

}  // namespace hostdb
