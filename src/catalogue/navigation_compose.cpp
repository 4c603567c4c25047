#include <cstdio>

#include "catalogue/compose_helpers.h"
#include "catalogue/navigation.h"

namespace tideload {

namespace {

// A date goes out only when it is a whole one of the hundred years a
// two-digit year stands for (a reader takes them back the same way); the
// store may hold a ZDA's empty year (-1) or month (-128), which would print
// as nonsense digits.
void DateText(FieldText& out, std::uint16_t year, std::uint8_t month, std::uint8_t day) {
    out[0] = '\0';
    if (year >= kFirstTwoDigitYear && year < kFirstTwoDigitYear + 100 && month >= 1 &&
        month <= 12 && day >= 1 && day <= 31) {
        std::snprintf(out, sizeof out, "%02d%02d%02d", day, month, year % 100);
    }
}

}  // namespace

// $--RMC,hhmmss.ss,A,llll.lllll,a,yyyyy.yyyyy,a,x.xxx,x.xx,ddmmyy,x.xx,a,a
bool ComposeRmc(char* text, std::size_t capacity, const SentenceRecord& record) {
    const RmcBody& body = record.body.rmc;
    FieldText time, status, position, speed, course, date, variation, direction, mode;
    TimeText(time, body.utcTime, body.utcTime.hour != kHourNotAvailable);
    CharacterText(status, body.status);
    PositionText(position, body.position, 5);
    RealText(speed, body.speedKnots, 5, 3);
    RealText(course, body.courseTrue, 4, 2);
    DateText(date, body.date.year, body.date.month, body.date.day);
    RealText(variation, body.magneticVariation, 4, 2);
    CharacterText(direction,
                  body.variationDirection == kMarkNotAvailable ? '\0' : body.variationDirection);
    CharacterText(mode, body.mode);
    return Fits(std::snprintf(text, capacity, "$%.2s%.3s,%s,%s,%s,%s,%s,%s,%s,%s,%s", record.talker,
                              record.formatter, time, status, position, speed, course, date,
                              variation, direction, mode),
                capacity);
}

// $--GBS,hhmmss.ss,x.xx,x.xx,x.xx,xx,x.xx,x.xx,x.xx
bool ComposeGbs(char* text, std::size_t capacity, const SentenceRecord& record) {
    const GbsBody& body = record.body.gbs;
    FieldText time, latError, lonError, altError, failed, miss, bias, deviation;
    TimeText(time, body.utcTime, body.utcTime.hour != kHourNotAvailable);
    RealText(latError, body.latError, 4, 2);
    RealText(lonError, body.lonError, 4, 2);
    RealText(altError, body.altError, 4, 2);
    failed[0] = '\0';
    const auto satellite = static_cast<std::int8_t>(body.failedSatellite);
    if (satellite >= 0 && satellite <= 99) {
        std::snprintf(failed, sizeof failed, "%d", satellite);
    }
    RealText(miss, body.missProbability, 4, 2);
    RealText(bias, body.biasEstimate, 4, 2);
    RealText(deviation, body.biasDeviation, 4, 2);
    return Fits(std::snprintf(text, capacity, "$%.2s%.3s,%s,%s,%s,%s,%s,%s,%s,%s", record.talker,
                              record.formatter, time, latError, lonError, altError, failed, miss,
                              bias, deviation),
                capacity);
}

// $--GSA,a,x,xx,xx,xx,xx,xx,xx,xx,xx,xx,xx,xx,xx,x.xx,x.xx,x.xx
// Identifiers of 0 and below are written empty.
bool ComposeGsa(char* text, std::size_t capacity, const SentenceRecord& record) {
    const GsaBody& body = record.body.gsa;
    char satellites[kGsaSatelliteCount * 7 + 1] = "";  // "32767," each at most
    std::size_t used = 0;
    for (int i = 0; i < kGsaSatelliteCount; ++i) {
        const int id = body.satelliteIds[i];
        const int written =
            id > 0 ? std::snprintf(satellites + used, sizeof satellites - used, "%02d,", id)
                   : std::snprintf(satellites + used, sizeof satellites - used, ",");
        used += static_cast<std::size_t>(written);
    }
    FieldText selection, pdop, hdop, vdop;
    CharacterText(selection, body.selectionMode);
    RealText(pdop, body.pdop, 4, 2);
    RealText(hdop, body.hdop, 4, 2);
    RealText(vdop, body.vdop, 4, 2);
    return Fits(
        std::snprintf(text, capacity, "$%.2s%.3s,%s,%d,%s%s,%s,%s", record.talker, record.formatter,
                      selection, body.fixMode, satellites, pdop, hdop, vdop),
        capacity);
}

// $--HDT,x.x,T   (heading written only from 0 to 360)
bool ComposeHdt(char* text, std::size_t capacity, const SentenceRecord& record) {
    const HdtBody& body = record.body.hdt;
    FieldText heading = "";
    if (body.heading >= 0.0F && body.heading <= 360.0F) {
        RealText(heading, body.heading, 3, 1);
    }
    return Fits(
        std::snprintf(text, capacity, "$%.2s%.3s,%s,T", record.talker, record.formatter, heading),
        capacity);
}

}  // namespace tideload
