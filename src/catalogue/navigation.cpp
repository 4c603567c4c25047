#include "catalogue/navigation.h"

#include <cstring>

#include "catalogue/parse_helpers.h"
#include "sentence/framing.h"

namespace tideload {

namespace {

constexpr std::int16_t kShortNotAvailable = -1;
constexpr std::int8_t kByteNotAvailable = -128;

// True when the field is exactly text (the hemisphere letters that negate).
bool IsExactly(const char* field, const char* text) {
    return field != nullptr && std::strcmp(field, text) == 0;
}

// A VTG mark field: one character, -128 when empty; a longer field refuses
// the sentence. (A missing field is refused by the parser's last-field check.)
bool ReadMark(const char* field, char& mark) {
    mark = IsEmptyField(field) ? kMarkNotAvailable : field[0];
    return field == nullptr || std::strlen(field) == 1;
}

constexpr float kDilutionLimit = 99.9F;

bool DilutionInRange(const char* field, float hdop) {
    return IsEmptyField(field) || (hdop >= 0.0F && hdop <= kDilutionLimit);
}

}  // namespace

// $--DTM,ccc,a[,x.x,a,x.x,a,x.x,ccc]   (some receivers send datum and
// subdivision only). Offsets are minutes; an empty offset reads 0 and an empty reference datum
// the empty text, so nothing of an earlier sentence stays in the body. Datums
// longer than three characters are cut.
bool ParseDtm(std::span<char> line, SentenceRecord& record) {
    DtmBody& body = record.body.dtm;
    if (!BeginFields(line, 8)) {
        return false;
    }
    CopyTextField(body.localDatum, sizeof body.localDatum, TakeField(), true);
    const char* subdivision = TakeField();
    body.localSubdivision = IsEmptyField(subdivision) ? '\0' : subdivision[0];
    body.latOffset = ReadPlainFloat(TakeField());
    if (IsExactly(TakeField(), "S")) {
        body.latOffset = -body.latOffset;
    }
    body.lonOffset = ReadPlainFloat(TakeField());
    if (IsExactly(TakeField(), "W")) {
        body.lonOffset = -body.lonOffset;
    }
    body.altOffset = ReadPlainFloat(TakeField());
    const char* reference = TakeLastField();
    CopyTextField(body.referenceDatum, sizeof body.referenceDatum, reference, false);
    return reference != nullptr;
}

// $--GBS,hhmmss.ss,x.x,x.x,x.x,xx,x.x,x.x,x.x[,h,h]
// Reals -100000 and the failed satellite 255 when empty; the system and
// signal identifiers of the 4.1 form 0 when empty or absent.
bool ParseGbs(std::span<char> line, SentenceRecord& record) {
    GbsBody& body = record.body.gbs;
    if (!BeginFields(line, 10)) {
        return false;
    }
    char* field = ReadTime(TakeField(), body.utcTime);
    body.latError = ReadFloatOr(field, kRealNotAvailable);
    body.lonError = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.altError = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.failedSatellite = IntegerOr<std::uint8_t>(TakeField(), 255);
    body.missProbability = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.biasEstimate = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.biasDeviation = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.systemId = HexDigitOrZero(TakeField());
    const char* last = TakeLastField();
    body.signalId = HexDigitOrZero(last);
    return last != nullptr;
}

// $--GGA,hhmmss.ss,llll.ll,a,yyyyy.yy,a,x,xx,x.x,x.x,M,x.x,M,x.x,xxxx[,c--c]
// Quality 128, satellites -128 (0..99: fixes of several constellations use
// more than 12), hdop -100000 (0..99.9), reals -100000, units a space,
// station -1 (0..1023) when empty, or absent as some receivers leave it.
// Some receivers append one field of their own after the station; it is
// read past and not kept.
bool ParseGga(std::span<char> line, SentenceRecord& record) {
    GgaBody& body = record.body.gga;
    if (!BeginFields(line, 15)) {
        return false;
    }
    char* field = ReadTime(TakeField(), body.utcTime);
    field = ReadPosition(field, body.position);
    body.quality = IntegerOr<std::uint8_t>(field, 128);
    field = TakeField();
    body.satellitesUsed = IntegerOr<std::int8_t>(field, kByteNotAvailable);
    if (!InRange(field, 0, 99)) {
        return false;
    }
    field = TakeField();
    body.hdop = ReadFloatOr(field, kRealNotAvailable);
    if (!DilutionInRange(field, body.hdop)) {
        return false;
    }
    body.altitude = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.altitudeUnit = FirstCharacter(TakeField());
    body.geoidSeparation = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.separationUnit = FirstCharacter(TakeField());
    body.dgpsAge = ReadFloatOr(TakeField(), kRealNotAvailable);
    const char* station = TakeField();
    body.dgpsStation = IntegerOr<std::int16_t>(station, kShortNotAvailable);
    return InRange(station, 0, 1023) && TakeLastField() != nullptr;
}

// $--GLL,llll.ll,a,yyyyy.yy,a,hhmmss.ss,A[,a]   (mode a space when absent)
bool ParseGll(std::span<char> line, SentenceRecord& record) {
    GllBody& body = record.body.gll;
    if (!BeginFields(line, 7)) {
        return false;
    }
    char* field = ReadPosition(TakeField(), body.position);
    field = ReadTime(field, body.utcTime);
    body.status = FirstCharacter(field);
    const char* last = TakeLastField();
    body.mode = FirstCharacter(last);
    return last != nullptr;
}

// $--GNS,hhmmss.ss,llll.ll,a,yyyyy.yy,a,c--c,xx,x.x,x.x,x.x,x.x,x.x[,a]
// Mode and satellites are kept as their first two characters; hdop 0..99.9;
// reals -100000 when empty, the station number among them; the 4.1 form's
// navigational status a space when empty or absent.
bool ParseGns(std::span<char> line, SentenceRecord& record) {
    GnsBody& body = record.body.gns;
    if (!BeginFields(line, 13)) {
        return false;
    }
    char* field = ReadTime(TakeField(), body.utcTime);
    field = ReadPosition(field, body.position);
    std::memset(body.mode, 0, sizeof body.mode);
    if (field != nullptr) {
        std::memcpy(body.mode, field, strnlen(field, sizeof body.mode));
    }
    field = TakeField();
    std::memset(body.satellitesUsed, 0, sizeof body.satellitesUsed);
    if (field != nullptr) {
        std::memcpy(body.satellitesUsed, field, strnlen(field, sizeof body.satellitesUsed));
    }
    field = TakeField();
    body.hdop = ReadFloatOr(field, kRealNotAvailable);
    if (!DilutionInRange(field, body.hdop)) {
        return false;
    }
    body.altitude = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.geoidSeparation = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.dgpsAge = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.dgpsStation = ReadFloatOr(TakeField(), kRealNotAvailable);
    const char* last = TakeLastField();
    body.navStatus = FirstCharacter(last);
    return last != nullptr;
}

// $--GRS,hhmmss.ss,m,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x,x.x
bool ParseGrs(std::span<char> line, SentenceRecord& record) {
    GrsBody& body = record.body.grs;
    if (!BeginFields(line, 14)) {
        return false;
    }
    char* field = ReadTime(TakeField(), body.utcTime);
    body.mode = FirstCharacter(field);
    const char* residual = nullptr;
    for (int i = 0; i < kGrsResidualCount; ++i) {
        residual = i + 1 < kGrsResidualCount ? TakeField() : TakeLastField();
        body.residuals[i] = ReadFloatOr(residual, kRealNotAvailable);
    }
    return residual != nullptr;
}

// $--GSA,a,x,xx,xx,xx,xx,xx,xx,xx,xx,xx,xx,xx,xx,x.x,x.x,x.x[,h]
// Satellite identifiers -128 when empty; the fix mode reads 0 when empty;
// the 4.1 form's system identifier 0 when empty or absent.
bool ParseGsa(std::span<char> line, SentenceRecord& record) {
    GsaBody& body = record.body.gsa;
    if (!BeginFields(line, 18)) {
        return false;
    }
    body.selectionMode = FirstCharacter(TakeField());
    body.fixMode = PlainInteger<std::uint8_t>(TakeField());
    for (int i = 0; i < kGsaSatelliteCount; ++i) {
        body.satelliteIds[i] = IntegerOr<std::int16_t>(TakeField(), kByteNotAvailable);
    }
    body.pdop = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.hdop = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.vdop = ReadFloatOr(TakeField(), kRealNotAvailable);
    const char* last = TakeLastField();
    body.systemId = HexDigitOrZero(last);
    return last != nullptr;
}

// $--GST,hhmmss.ss,x.x,x.x,x.x,x.x,x.x,x.x,x.x
bool ParseGst(std::span<char> line, SentenceRecord& record) {
    GstBody& body = record.body.gst;
    if (!BeginFields(line, 8)) {
        return false;
    }
    char* field = ReadTime(TakeField(), body.utcTime);
    body.rmsDeviation = ReadFloatOr(field, kRealNotAvailable);
    body.majorDeviation = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.minorDeviation = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.majorOrientation = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.latDeviation = ReadFloatOr(TakeField(), kRealNotAvailable);
    body.lonDeviation = ReadFloatOr(TakeField(), kRealNotAvailable);
    const char* last = TakeLastField();
    body.altDeviation = ReadFloatOr(last, kRealNotAvailable);
    return last != nullptr;
}

// $--GSV,x,x,xx[,xx,xx,xxx,xx ...][,h]  (zero to four satellites of id,
// elevation 0..90, azimuth 0..359, SNR 0..99, and in the 4.1 form a signal
// identifier). Message count and number 0..9. Unused satellite places keep
// -128 and azimuth -1; identifiers above 127 (multi-constellation) are kept.
bool ParseGsv(std::span<char> line, SentenceRecord& record) {
    GsvBody& body = record.body.gsv;
    const int count = FieldCount(line.data(), line.size());
    const bool hasSignal = count >= 4 && (count - 4) % 4 == 0;
    const int satellites = ((hasSignal ? count - 1 : count) - 3) / 4;
    if (count < 3 || (!hasSignal && (count - 3) % 4 != 0) || satellites > kGsvSatelliteMax ||
        NextField(line.data(), ",") == nullptr) {
        return false;
    }
    std::memset(body.elevations, kByteNotAvailable, sizeof body.elevations);
    std::memset(body.snrs, kByteNotAvailable, sizeof body.snrs);
    for (int i = 0; i < kGsvSatelliteMax; ++i) {
        body.satelliteIds[i] = kByteNotAvailable;
        body.azimuths[i] = kShortNotAvailable;
    }
    body.satelliteCount = static_cast<std::uint8_t>(satellites);
    body.signalId = 0;
    const char* field = TakeField();
    body.messageCount = PlainInteger<std::int8_t>(field);
    if (!InRange(field, 0, 9)) {
        return false;
    }
    field = TakeField();
    body.messageNumber = PlainInteger<std::int8_t>(field);
    if (!InRange(field, 0, 9)) {
        return false;
    }
    // Each field is taken with "*" when nothing follows it.
    int left = count - 2;
    const auto next = [&left]() { return --left > 0 ? TakeField() : TakeLastField(); };
    const char* last = next();
    body.satellitesInView = PlainInteger<std::uint8_t>(last);
    for (int i = 0; i < satellites; ++i) {
        body.satelliteIds[i] = IntegerOr<std::int16_t>(next(), kByteNotAvailable);
        field = next();
        body.elevations[i] = IntegerOr<std::int8_t>(field, kByteNotAvailable);
        if (!InRange(field, 0, 90)) {
            return false;
        }
        field = next();
        body.azimuths[i] = IntegerOr<std::int16_t>(field, kShortNotAvailable);
        if (!InRange(field, 0, 359)) {
            return false;
        }
        last = next();
        body.snrs[i] = IntegerOr<std::int8_t>(last, kByteNotAvailable);
        if (!InRange(last, 0, 99)) {
            return false;
        }
    }
    if (hasSignal) {
        last = next();
        body.signalId = HexDigitOrZero(last);
    }
    return last != nullptr;
}

// $--RMC,hhmmss.ss,A,llll.ll,a,yyyyy.yy,a,x.x,x.x,ddmmyy,x.x,a[,a[,a]]
// Reals -100000 when empty; the variation keeps its sign whatever the
// direction says; an empty direction is -128. The mode (2.3 on) and the
// navigational status (4.1) are a space when empty or absent.
bool ParseRmc(std::span<char> line, SentenceRecord& record) {
    RmcBody& body = record.body.rmc;
    if (!BeginFields(line, 13)) {
        return false;
    }
    char* field = ReadTime(TakeField(), body.utcTime);
    body.status = FirstCharacter(field);
    field = ReadPosition(TakeField(), body.position);
    body.speedKnots = ReadFloatOr(field, kRealNotAvailable);
    body.courseTrue = ReadFloatOr(TakeField(), kRealNotAvailable);
    field = ReadDate(TakeField(), body.date);
    body.magneticVariation = ReadFloatOr(field, kRealNotAvailable);
    field = TakeField();
    body.variationDirection = IsEmptyField(field) ? kMarkNotAvailable : field[0];
    body.mode = FirstCharacter(TakeField());
    // Some receivers leave the direction out and send the mode in its place
    // (11 fields, the last a mode letter): a direction is only E or W.
    if (body.mode == ' ' && body.variationDirection != kMarkNotAvailable &&
        body.variationDirection != 'E' && body.variationDirection != 'W') {
        body.mode = body.variationDirection;
        body.variationDirection = kMarkNotAvailable;
    }
    const char* last = TakeLastField();
    body.navStatus = FirstCharacter(last);
    return last != nullptr;
}

// $--VTG,x.x,T,x.x,M,x.x,N,x.x,K[,a]
// Each mark is exactly one character, -128 when empty; the mode a space when
// empty or absent.
bool ParseVtg(std::span<char> line, SentenceRecord& record) {
    VtgBody& body = record.body.vtg;
    if (!BeginFields(line, 9)) {
        return false;
    }
    body.courseTrue = ReadFloatOr(TakeField(), kRealNotAvailable);
    if (!ReadMark(TakeField(), body.trueMark)) {
        return false;
    }
    body.courseMagnetic = ReadFloatOr(TakeField(), kRealNotAvailable);
    if (!ReadMark(TakeField(), body.magneticMark)) {
        return false;
    }
    body.speedKnots = ReadFloatOr(TakeField(), kRealNotAvailable);
    if (!ReadMark(TakeField(), body.knotsMark)) {
        return false;
    }
    body.speedKmh = ReadFloatOr(TakeField(), kRealNotAvailable);
    if (!ReadMark(TakeField(), body.kmhMark)) {
        return false;
    }
    const char* last = TakeLastField();
    body.mode = FirstCharacter(last);
    return last != nullptr;
}

// $--ZDA,hhmmss.ss,xx,xx,xxxx,xx,xx
// Day 1..31, month 1..12, zone hours -13..13, zone minutes 0..59, each -128
// when empty; an empty year is -1.
bool ParseZda(std::span<char> line, SentenceRecord& record) {
    ZdaBody& body = record.body.zda;
    if (!BeginFields(line, 6)) {
        return false;
    }
    char* field = ReadTime(TakeField(), body.utcTime);
    body.day = IntegerOr<std::int8_t>(field, kByteNotAvailable);
    if (!InRange(field, 1, 31)) {
        return false;
    }
    field = TakeField();
    body.month = IntegerOr<std::int8_t>(field, kByteNotAvailable);
    if (!InRange(field, 1, 12)) {
        return false;
    }
    body.year = IntegerOr<std::int16_t>(TakeField(), kShortNotAvailable);
    field = TakeField();
    body.zoneHours = IntegerOr<std::int8_t>(field, kByteNotAvailable);
    if (!InRange(field, -13, 13)) {
        return false;
    }
    const char* last = TakeLastField();
    body.zoneMinutes = IntegerOr<std::int8_t>(last, kByteNotAvailable);
    return InRange(last, 0, 59) && last != nullptr;
}

// $--HDT,x.x,T   (heading 511 when empty)
bool ParseHdt(std::span<char> line, SentenceRecord& record) {
    HdtBody& body = record.body.hdt;
    if (!BeginFields(line, 2)) {
        return false;
    }
    body.heading = ReadFloatOr(TakeField(), kHeadingNotAvailable);
    const char* last = TakeLastField();
    body.trueMark = FirstCharacter(last);
    return last != nullptr;
}

// $--ROT,x.x,A
bool ParseRot(std::span<char> line, SentenceRecord& record) {
    RotBody& body = record.body.rot;
    if (!BeginFields(line, 2)) {
        return false;
    }
    body.rateOfTurn = ReadFloatOr(TakeField(), kRealNotAvailable);
    const char* last = TakeLastField();
    body.status = FirstCharacter(last);
    return last != nullptr;
}

// $--VBW,x.x,x.x,A,x.x,x.x,A   (speeds read 0 when empty)
bool ParseVbw(std::span<char> line, SentenceRecord& record) {
    VbwBody& body = record.body.vbw;
    if (!BeginFields(line, 6)) {
        return false;
    }
    body.waterSpeedLong = ReadPlainFloat(TakeField());
    body.waterSpeedTrans = ReadPlainFloat(TakeField());
    body.waterStatus = FirstCharacter(TakeField());
    body.groundSpeedLong = ReadPlainFloat(TakeField());
    body.groundSpeedTrans = ReadPlainFloat(TakeField());
    const char* last = TakeLastField();
    body.groundStatus = FirstCharacter(last);
    return last != nullptr;
}

// $--OSD,x.x,A,x.x,a,x.x,a,x.x,x.x,a   (reals read 0 when empty)
bool ParseOsd(std::span<char> line, SentenceRecord& record) {
    OsdBody& body = record.body.osd;
    if (!BeginFields(line, 9)) {
        return false;
    }
    body.heading = ReadPlainFloat(TakeField());
    body.headingStatus = FirstCharacter(TakeField());
    body.course = ReadPlainFloat(TakeField());
    body.courseReference = FirstCharacter(TakeField());
    body.speed = ReadPlainFloat(TakeField());
    body.speedReference = FirstCharacter(TakeField());
    body.set = ReadPlainFloat(TakeField());
    body.drift = ReadPlainFloat(TakeField());
    const char* last = TakeLastField();
    body.speedUnits = FirstCharacter(last);
    return last != nullptr;
}

// $--RMA,A,llll.ll,a,yyyyy.yy,a,...  Only the status and the position are
// read; the sentence is accepted whatever follows, and a missing position
// reads as not available.
bool ParseRma(std::span<char> line, SentenceRecord& record) {
    RmaBody& body = record.body.rma;
    NextField(line.data(), ",");
    body.status = FirstCharacter(TakeField());
    ReadPosition(TakeField(), body.position);
    return true;
}

// $--WPL,llll.ll,a,yyyyy.yy,a,c--c
// The identifier is the last field, ended by "*"; the position reader takes
// the field after the position with ",", so the identifier is cut out of the
// line first. Longer identifiers than the body holds are cut.
bool ParseWpl(std::span<char> line, SentenceRecord& record) {
    WplBody& body = record.body.wpl;
    if (!HasFieldCount(line.data(), line.size(), 5)) {
        return false;
    }
    char* star = std::strchr(line.data(), '*');
    if (star == nullptr) {
        return false;
    }
    *star = '\0';
    char* lastComma = std::strrchr(line.data(), ',');
    if (lastComma == nullptr) {
        return false;
    }
    char* identifier = lastComma + 1;
    // Leading blanks go as NextField drops them: unless the field is blanks only.
    const std::size_t blanks = std::strspn(identifier, " ");
    if (identifier[blanks] != '\0') {
        identifier += blanks;
    }
    CopyTextField(body.waypointId, sizeof body.waypointId, identifier, true);
    NextField(line.data(), ",");
    ReadPosition(TakeField(), body.position);
    return true;
}

}  // namespace tideload
