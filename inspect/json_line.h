// One JSON object on one line: fields added in order, closed with a line end.
#pragma once
#include <cstddef>
#include <cstdint>

#include "inspect/writer.h"

class JsonLine {
public:
    explicit JsonLine(Writer& out) : out_(out) { out_.put('{'); }
    ~JsonLine() { out_.put("}\n", 2); }
    JsonLine(const JsonLine&) = delete;
    JsonLine& operator=(const JsonLine&) = delete;

    void text(const char* name, const uint8_t* bytes, size_t length);
    void text(const char* name, const char* plain);
    // Whole numbers are written without a fraction.
    void number(const char* name, double value);
    void integer(const char* name, long long value);
    // A list of numbers, one per byte.
    void bytes(const char* name, const uint8_t* bytes, size_t length);

    // A list of values: beginList, then items, then endList.
    void beginList(const char* name);
    void itemText(const uint8_t* bytes, size_t length);
    void itemNumber(double value);
    void endList();

private:
    void key(const char* name);
    void separate();
    Writer& out_;
    bool first_ = true;
    bool firstItem_ = true;
};

// A number as JSON writes it: whole numbers as integers, others with the digits that give the
// value back; never in exponent form.
void putJsonNumber(Writer& out, double value);
