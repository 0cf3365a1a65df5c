#pragma once

#include <QByteArrayView>
#include <QImage>
#include <cstdint>

#include "picture/metafile/metafile_canvas.h"
#include "picture/metafile/record_cursor.h"

// Enhanced metafiles (MS-EMF): the file's header and record loop in emf_file.cpp, the records in
// emf_player.cpp and the emf_*.cpp files beside it.
namespace heightconv::metafile {

// Draws an enhanced metafile; see RenderMetafile.
QImage PlayEnhancedMetafile(QByteArrayView bytes);

// Every EMF record starts with its Type and Size, 32 bits each.
inline constexpr qint64 kEmfRecordHeaderBytes = 8;

// Plays one record after another onto a canvas.
class EmfPlayer {
  public:
    explicit EmfPlayer(Canvas& canvas) : canvas_(canvas) {}
    // `fields` stands after the record's Type and Size. Throws ReadPastEnd for a record too
    // short for what it says it holds.
    void Play(std::uint32_t type, RecordCursor fields);

  private:
    // emf_objects.cpp
    void CreatePen(RecordCursor fields);
    void ExtCreatePen(RecordCursor fields);
    void CreateBrushIndirect(RecordCursor fields);
    void CreatePatternBrush(RecordCursor fields);
    void ExtCreateFontIndirectW(RecordCursor fields);
    // emf_text.cpp
    void ExtTextOut(RecordCursor fields, bool wide);
    // emf_blt.cpp
    void BitBlt(RecordCursor fields, bool stretch);
    void DibBitsBlt(RecordCursor fields, bool stretch);

    Canvas& canvas_;
};

}  // namespace heightconv::metafile
