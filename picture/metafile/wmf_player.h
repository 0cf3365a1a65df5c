#pragma once

#include <QByteArrayView>
#include <QImage>
#include <cstdint>

#include "picture/metafile/metafile_canvas.h"
#include "picture/metafile/record_cursor.h"

// Placeable Windows metafiles (MS-WMF): the file's headers and record loop in wmf_file.cpp, the
// records in wmf_player.cpp and wmf_records.cpp.
namespace heightconv::metafile {

// Draws a placeable Windows metafile; see RenderMetafile.
QImage PlayPlaceableMetafile(QByteArrayView bytes);

// Every WMF record starts with its RecordSize (in 16-bit words, 32 bits) and RecordFunction.
inline constexpr qint64 kWmfRecordHeaderBytes = 6;

// Plays one record after another onto a canvas. Shaped like EmfPlayer: the two formats play the
// same way but share no record layout, so each has its own.
class WmfPlayer {
  public:
    explicit WmfPlayer(Canvas& canvas) : canvas_(canvas) {}
    // `fields` stands after the record's RecordSize and RecordFunction. Throws ReadPastEnd for a
    // record too short for what it says it holds.
    void Play(std::uint16_t function, RecordCursor fields);

  private:
    // wmf_records.cpp
    void CreateFontIndirect(RecordCursor fields);
    void TextOut(RecordCursor fields);
    void ExtTextOut(RecordCursor fields);
    void Blt(RecordCursor fields, std::uint16_t function);

    Canvas& canvas_;
};

// Most WMF records keep a point y first, and a box as bottom, right, top, left.
QPointF ReadYX(RecordCursor& fields);
QRectF ReadBottomRightTopLeft(RecordCursor& fields);
// Height, width, y, x: how the block transfers keep their rectangles.
QRectF ReadHeightWidthYX(RecordCursor& fields);

}  // namespace heightconv::metafile
