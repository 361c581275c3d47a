#pragma once
// One fuzz entry point per parser of outside files. The libFuzzer programs (built with
// -DKELVORN_FUZZ=ON) and the ordinary test that replays tests/fuzz-corpus call the same functions,
// so a reproducer kept in the corpus fails the ordinary build's tests as long as its fault is there.
//
// Each entry point feeds the bytes to its parser and checks what must hold, not only that nothing
// crashed: a refused input gives one of the program's own errors (QuillaneError family, or an AI code
// error) and leaves nothing that a save could write; an accepted input written back unedited loads
// again to the same bytes. A broken rule prints "fuzz check failed: ..." and aborts, which libFuzzer
// keeps as a finding and the replay test reports as a crash.
//
// Run them where the program runs (the staged build/bin folder): they read the Quillane resources.
#include "translatorkind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvornfuzz {

using Harness = int (*)(const uint8_t* data, size_t size);

struct HarnessEntry {
    const char* name; // the folder of its corpora, the suffix of its fuzz program
    Harness run;
};

// Every harness, in a fixed order.
const QList<HarnessEntry>& harnesses();

// Inputs made of several files hold them one after the other, separated by this line.
inline constexpr char PART_SEPARATOR[] = "\n--kelvorn-part--\n";
QList<QByteArray> split_parts(const QByteArray& input, int max_parts);
QByteArray join_parts(const QList<QByteArray>& parts);

// For the seeds: the input of fuzz_exe_texts that lays `table_bytes` of each table of `exe` over
// the harness's executable, and the one-sheet workbook fuzz_xlsx_reader lays sheet XML into.
QByteArray exe_texts_input_from(const QByteArray& exe, qsizetype table_bytes);
QByteArray xlsx_one_sheet_workbook(const QByteArray& sheet_xml);

// Three translator views of three texts each, "<prefix> <view> <text>", with the texts they point at.
struct SampleViews {
    std::vector<std::unique_ptr<FF8Text>> texts;
    QList<TranslatorView> views;
};
SampleViews sample_views(GameData& game_data, const QString& prefix);

int fuzz_text_codec(const uint8_t* data, size_t size);
int fuzz_monster_file(const uint8_t* data, size_t size);
int fuzz_ai_code(const uint8_t* data, size_t size);
int fuzz_ai_markdown(const uint8_t* data, size_t size);
int fuzz_xlsx_reader(const uint8_t* data, size_t size);
int fuzz_kernel(const uint8_t* data, size_t size);
int fuzz_menu_archive(const uint8_t* data, size_t size);
int fuzz_namedic(const uint8_t* data, size_t size);
int fuzz_exe_texts(const uint8_t* data, size_t size);
int fuzz_remaster_card_names(const uint8_t* data, size_t size);
int fuzz_fs_archive(const uint8_t* data, size_t size);
int fuzz_lzss(const uint8_t* data, size_t size);
int fuzz_shop(const uint8_t* data, size_t size);
int fuzz_translation_csv(const uint8_t* data, size_t size);
int fuzz_sysfnt_tdw(const uint8_t* data, size_t size);
int fuzz_draw_csv(const uint8_t* data, size_t size);
int fuzz_sequence_xml(const uint8_t* data, size_t size);
int fuzz_sequence_decoder(const uint8_t* data, size_t size);

} // namespace kelvornfuzz
