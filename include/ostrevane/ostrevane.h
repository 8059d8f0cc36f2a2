/* The C interface of Ostrevane: a world (a portal archive and a cell archive) opened, its
 * landblocks' scenery baked into placements or into a bake directory with its manifest, a
 * placement written as its line, and any record of the archives as JSON. Pure C (C99), for any
 * language that calls C.
 *
 * Ownership: whatever the library hands out (a world, an error, an array of placements, a
 * string) is released by the library's own free function for it, and by nothing else. Every free
 * function takes NULL, and ignores a pointer the library did not hand out or has already freed.
 *
 * Errors: every call that can fail returns an ostrevane_status, OSTREVANE_OK on success. Its last
 * parameter, `error`, may be NULL; otherwise the call sets *error to NULL on success and, on
 * failure, to an error holding the status and the message chain, the same text the tools print
 * after "Error: ". The caller frees it with ostrevane_error_free (free an earlier error before
 * passing its pointer again). On failure every other out-parameter is set to NULL or 0. A NULL
 * pointer where one is needed, a world the library did not hand out (or has freed) and an
 * enumerator out of range are refused with OSTREVANE_ERROR_INVALID_ARGUMENT; nothing crashes and
 * no exception leaves the library.
 *
 * Threads: a world is only ever read once open. Several threads may bake, format and read
 * records through one world at once (the archives are read with positioned reads, and every bake
 * has caches of its own); freeing it while another thread uses it is not allowed.
 *
 * ABI: the library's soname carries the major and minor version (libostrevane.so.0.3). Within
 * one soname, functions are only ever added, and the structures, enumerators and the meaning of
 * every call stay as they are. docs/c-interface.md says more. */
#ifndef OSTREVANE_OSTREVANE_H
#define OSTREVANE_OSTREVANE_H

#include <stddef.h>
#include <stdint.h>

#define OSTREVANE_VERSION_MAJOR 0
#define OSTREVANE_VERSION_MINOR 3
#define OSTREVANE_VERSION_PATCH 0

#if defined(_WIN32)
#define OSTREVANE_API
#elif defined(OSTREVANE_BUILDING_LIBRARY)
#define OSTREVANE_API __attribute__((visibility("default")))
#else
#define OSTREVANE_API
#endif

/* The enumerations are int-sized. In C++ they say so, so that any int a caller passes is a value
 * of the type, which the library then refuses when it is none of the enumerators. */
#ifdef __cplusplus
#define OSTREVANE_ENUM_INT : int
#else
#define OSTREVANE_ENUM_INT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Versions ---- */

/* The library's version, MAJOR * 10000 + MINOR * 100 + PATCH: what the program runs with, which
 * may be later than the header it was built with (compare with the OSTREVANE_VERSION_ macros). */
OSTREVANE_API uint32_t ostrevane_version(void);

/* The same as text, "MAJOR.MINOR.PATCH"; static, never freed. */
OSTREVANE_API const char* ostrevane_version_string(void);

/* ---- Errors ---- */

typedef enum ostrevane_status OSTREVANE_ENUM_INT {
  OSTREVANE_OK = 0,
  /* A NULL pointer, a world the library did not hand out, an enumerator out of range, a
   * landblock id beyond 0xFFFF, an area whose first corner is past its last, too many jobs. */
  OSTREVANE_ERROR_INVALID_ARGUMENT = 1,
  /* An archive cannot be opened or read, or is not an archive of its kind. */
  OSTREVANE_ERROR_ARCHIVE = 2,
  /* No such record in the archive; no terrain for the landblocks asked for. */
  OSTREVANE_ERROR_NOT_FOUND = 3,
  /* A record does not read as its kind, or its id implies no kind. */
  OSTREVANE_ERROR_DECODE = 4,
  /* The output directory cannot be created, is another bake's or holds what no bake wrote, or a
   * file in it cannot be written. */
  OSTREVANE_ERROR_OUTPUT = 5,
  OSTREVANE_ERROR_OUT_OF_MEMORY = 6,
  /* Anything else that went wrong inside the library. */
  OSTREVANE_ERROR_INTERNAL = 7
} ostrevane_status;

/* A failure: its status and its message chain. */
typedef struct ostrevane_error ostrevane_error;

/* The status's name, "ok", "invalid argument", ...; "unknown status" for any other value. Static,
 * never freed. */
OSTREVANE_API const char* ostrevane_status_name(ostrevane_status status);

/* The error's status; OSTREVANE_OK for NULL, OSTREVANE_ERROR_INVALID_ARGUMENT for a pointer that
 * is no error of the library's (or one freed). */
OSTREVANE_API ostrevane_status ostrevane_error_status(const ostrevane_error* error);

/* The error's report: the outermost message, then, when there are causes, an empty line,
 * "Caused by:" and the causes, as the tools print it after "Error: " (without a final line
 * break). "" for NULL and for a pointer that is no error of the library's. Valid until the error is
 * freed. */
OSTREVANE_API const char* ostrevane_error_message(const ostrevane_error* error);

OSTREVANE_API void ostrevane_error_free(ostrevane_error* error);

/* ---- Worlds ---- */

/* The two archives of a world, opened, with the region record read: all a bake needs. */
typedef struct ostrevane_world ostrevane_world;

/* Opens the portal archive and the cell archive at the two paths (UTF-8 on every platform).
 * OSTREVANE_ERROR_ARCHIVE names the file and why: missing, unreadable, not an archive, or a
 * portal archive without the region record. */
OSTREVANE_API ostrevane_status ostrevane_world_open(const char* portal_path, const char* cell_path,
                                                    ostrevane_world** world,
                                                    ostrevane_error** error);

/* Opens a world from the archives' bytes in memory. The bytes are copied: the caller may release
 * or reuse its buffers as soon as the call returns. Errors name the archives "(portal in
 * memory)" and "(cell in memory)", and so do the paths of a bake directory's manifest. */
OSTREVANE_API ostrevane_status ostrevane_world_open_memory(const void* portal_bytes,
                                                           size_t portal_size,
                                                           const void* cell_bytes, size_t cell_size,
                                                           ostrevane_world** world,
                                                           ostrevane_error** error);

OSTREVANE_API void ostrevane_world_free(ostrevane_world* world);

/* ---- Placements ---- */

/* The maths that computes the turns and the scale draws: the C library's, as the bake is defined
 * (its last bits may differ between platforms), or the project's own, the same bits
 * everywhere. */
typedef enum ostrevane_maths OSTREVANE_ENUM_INT {
  OSTREVANE_MATHS_SYSTEM = 0,
  OSTREVANE_MATHS_PORTABLE = 1
} ostrevane_maths;

/* One placed object, the members of its line. The floats are IEEE binary32. */
typedef struct ostrevane_placement {
  uint32_t obj_id; /* the model placed: a graphics object 0x01... or a setup model 0x02... */
  float x;         /* position in the landblock */
  float y;
  float z;
  float qw; /* the turn about the vertical axis, as a quaternion */
  float qx;
  float qy;
  float qz;
  float scale;
  uint32_t source_cell_x;  /* x index (0..8) of the terrain vertex whose scene placed it */
  uint32_t source_cell_y;  /* y index (0..8) of that vertex */
  uint32_t source_obj_idx; /* the object's index in that scene */
} ostrevane_placement;

/* Bakes landblock `landblock_id` (0xXXYY) into *placements, an array of *count placements in the
 * order of the bake's lines, freed with ostrevane_placements_free (NULL when there are none).
 * OSTREVANE_ERROR_INVALID_ARGUMENT for an id beyond 0xFFFF; OSTREVANE_ERROR_NOT_FOUND when the
 * cell archive holds no terrain for the landblock. Records the bake cannot read only mean fewer
 * placements, as in the tools. */
OSTREVANE_API ostrevane_status ostrevane_bake_landblock(const ostrevane_world* world,
                                                        uint32_t landblock_id,
                                                        ostrevane_maths maths,
                                                        ostrevane_placement** placements,
                                                        size_t* count, ostrevane_error** error);

OSTREVANE_API void ostrevane_placements_free(ostrevane_placement* placements);

/* How a line writes its floats: six decimals (the form of the tools' bakes and of every reader of
 * bake files), or exact, the shortest text that reads back to the same float. */
typedef enum ostrevane_float_form OSTREVANE_ENUM_INT {
  OSTREVANE_FLOATS_SIX = 0,
  OSTREVANE_FLOATS_EXACT = 1
} ostrevane_float_form;

/* The placement's line, as a bake's landblock files hold it (without the line feed), into *line,
 * freed with ostrevane_string_free. */
OSTREVANE_API ostrevane_status ostrevane_format_line(const ostrevane_placement* placement,
                                                     ostrevane_float_form floats, char** line,
                                                     ostrevane_error** error);

OSTREVANE_API void ostrevane_string_free(char* text);

/* ---- Bake directories ---- */

/* What an area bake wrote. */
typedef struct ostrevane_area_summary {
  uint32_t landblocks; /* landblock files written */
  uint64_t placements; /* lines in them */
  /* The manifest's `all` row: the SHA-256 of the landblock rows' ids and file digests, and of
   * their ids and placement bits digests; 64 lower-case hexadecimal digits and a NUL. */
  char text_digest[65];
  char bits_digest[65];
} ostrevane_area_summary;

/* Bakes the landblocks whose x index (the id's high byte) lies between those of `first` and
 * `last` and whose y index (the low byte) lies between theirs, into the directory `out_dir`
 * (created with its parents when missing), one file per landblock and manifest.tsv last, on
 * `jobs` threads (0: one per processor; at most 1024). The files and manifest are byte for byte
 * those of `ostrevane-scenery bake --area FIRST:LAST --maths M --floats F --portal P --cell C
 * --out DIR` (the manifest names the library's version as the tool's). `summary` may be NULL.
 * OSTREVANE_ERROR_NOT_FOUND when no landblock of the area has terrain; OSTREVANE_ERROR_OUTPUT when
 * the directory cannot be had or written, or holds what no bake wrote. */
OSTREVANE_API ostrevane_status ostrevane_bake_area(const ostrevane_world* world, uint32_t first,
                                                   uint32_t last, const char* out_dir,
                                                   ostrevane_maths maths,
                                                   ostrevane_float_form floats, uint32_t jobs,
                                                   ostrevane_area_summary* summary,
                                                   ostrevane_error** error);

/* The same for every landblock with terrain in the cell archive (`ostrevane-scenery bake
 * --all`). */
OSTREVANE_API ostrevane_status ostrevane_bake_world(const ostrevane_world* world,
                                                    const char* out_dir, ostrevane_maths maths,
                                                    ostrevane_float_form floats, uint32_t jobs,
                                                    ostrevane_area_summary* summary,
                                                    ostrevane_error** error);

/* ---- Records ---- */

typedef enum ostrevane_archive OSTREVANE_ENUM_INT {
  OSTREVANE_PORTAL = 0,
  OSTREVANE_CELL = 1
} ostrevane_archive;

typedef enum ostrevane_json_layout OSTREVANE_ENUM_INT {
  OSTREVANE_JSON_INDENTED = 0, /* one member or element per line: `ostrevane-dat show` */
  OSTREVANE_JSON_COMPACT = 1   /* one line: `ostrevane-dat show --compact` */
} ostrevane_json_layout;

/* Record `file_id` of the archive, decoded as the kind its id implies and written as one JSON
 * document ended by a line break, into *json, freed with ostrevane_string_free: byte for byte
 * what `ostrevane-dat show ARCHIVE ID` prints. OSTREVANE_ERROR_NOT_FOUND when the archive has no
 * such file; OSTREVANE_ERROR_DECODE when the id implies no kind or the record does not read. */
OSTREVANE_API ostrevane_status ostrevane_record_json(const ostrevane_world* world,
                                                     ostrevane_archive archive, uint32_t file_id,
                                                     ostrevane_json_layout layout, char** json,
                                                     ostrevane_error** error);

#ifdef __cplusplus
}
#endif

#endif /* OSTREVANE_OSTREVANE_H */
