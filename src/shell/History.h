#pragma once

// The send history, one header for its callers. Its rooms, under history/:
// Entry (what a run records), SentRecords (the records of a send, packed),
// Store (the database Log\History.db: writing a run, reading it back; its
// tables are in Schema.cpp), Baseline (what a send would change against the
// last one) and RunRecorder (what a run does, collected for its entry).
#include "base/DateTime.h"
#include "shell/history/Baseline.h"
#include "shell/history/Entry.h"
#include "shell/history/RunRecorder.h"
#include "shell/history/SentRecords.h"
#include "shell/history/Store.h"
