// Export records of the Wildcat! export tool: eleven field lines, text lines, the end line 0xFF.
#pragma once
#include <cstdint>

#include "fileio/textreader.h"
#include "msgs/base.h"

inline constexpr int16_t kFieldLineLimit = 127;  // at most 126 characters of a field line
inline constexpr int16_t kTextLineLimit = 128;   // at most 127 characters of a text line
inline constexpr uint8_t kEndLineByte = 0xFF;

// Reads the next record into base's message and text. 1 with its message number (field line 4)
// when a message is ready; 0 when the records have ended (end of data, a short or broken
// record, or a record without text); -1 when a read of the file was given up on (the record
// being read is no message). *endedInside, when given, tells whether the data ended inside
// this record: a message ready without its end line, or records that end part-way through one.
int16_t readExportRecord(TextReader* reader, MessageBase* base, int32_t* messageNumber, bool* endedInside = nullptr);
