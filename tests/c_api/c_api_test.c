/* The C interface from C: every failure refused with its status and message and nothing left
 * allocated, and the demo world's bakes, lines and records byte for byte those of the tools.
 *
 *   c_api_test WORK_DIR
 *
 * WORK_DIR is prepared by run_c_api_test.cmake: world/ (the demo world), the tools' bakes of its
 * ring (tool-six/: system maths, six decimals; tool-exact/: portable maths, exact floats, --all),
 * their `ostrevane-dat show` documents and the text of their failures (*.txt), and foreign/, a
 * directory holding a file no bake wrote. */
#include <pthread.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ostrevane/ostrevane.h"

/* Failed checks, counted from any thread. */
static int failures = 0;
/* Guards the counter because CHECK, CHECK_STATUS and landblock_text all run inside the worker
   threads of threads_bake_through_one_world as well as on the main thread. */
static pthread_mutex_t failures_lock = PTHREAD_MUTEX_INITIALIZER;

/* Every failed check and every failing helper ends here. main reads the total only after all
   workers are joined, and exits 1 if it is nonzero. */
static void note_failure(void) {
  pthread_mutex_lock(&failures_lock);
  ++failures;
  pthread_mutex_unlock(&failures_lock);
}

/* A failed check prints its file, line and condition, counts itself and lets the run go on, so one
   run reports every failing check. The do/while(0) makes the macro a single statement, which lets
   it be the body of an unbraced if, as in unwritable_or_foreign_directories_are_refused. */
#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      fprintf(stderr, "%s:%d: CHECK failed: %s\n", __FILE__, __LINE__, #condition); \
      note_failure();                                                               \
    }                                                                               \
  } while (0)

/* Checks a call's status and that its error says so, then frees the error. */
#define CHECK_STATUS(call_status, error, expected)                                               \
  do {                                                                                           \
    ostrevane_status got_ = (call_status);                                                       \
    if (got_ != (expected) || ostrevane_error_status(error) != (expected)) {                     \
      fprintf(stderr, "%s:%d: %s gave %s (%s), expected %s\n", __FILE__, __LINE__, #call_status, \
              ostrevane_status_name(got_), ostrevane_error_message(error),                       \
              ostrevane_status_name(expected));                                                  \
      note_failure();                                                                            \
    }                                                                                            \
  } while (0)

/* Set once in main from argv[1] before any test runs. path_in joins names onto it, and bake_column
   builds its own paths from it. */
static const char* work_dir = NULL;

/* WORK_DIR/name, into a static buffer of each of a few slots. */
static const char* path_in(const char* name) {
  /* Four rotating slots let up to four results of path_in be in use at once, as in
     files_equal(path_in(mine), path_in(theirs)). The fifth call reuses the first slot, so callers
     that keep a path for longer copy it into their own buffer, as open_demo_world does. */
  static char slots[4][4096];
  static int next = 0;
  char* path = slots[next];
  /* The slot index cycles 0, 1, 2, 3, 0, and so on. */
  next = (next + 1) % 4;
  const int length = snprintf(path, sizeof slots[0], "%s/%s", work_dir, name);
  /* snprintf returns the length it would have written. A value of 4096 or more means the path was
     cut short, and a cut path would name some other file, so the run aborts instead of testing it. */
  if (length < 0 || (size_t)length >= sizeof slots[0]) {
    fprintf(stderr, "path too long: %s/%s\n", work_dir, name);
    abort();
  }
  return path;
}

/* Owns a block from malloc that the caller frees. bytes is NULL when the file could not be opened
   or memory ran out, and size counts only the bytes actually read. */
typedef struct {
  unsigned char* bytes;
  size_t size;
} Bytes;

/* The whole file, or bytes NULL when it cannot be read. */
static Bytes read_file(const char* path) {
  Bytes file = {NULL, 0};
  FILE* stream = fopen(path, "rb");
  if (stream == NULL) return file;
  /* The buffer starts at 65536 bytes and doubles each time it fills. For example, a 200000-byte
     file grows 65536 → 131072 → 262144. */
  size_t capacity = 1 << 16;
  file.bytes = malloc(capacity);
  size_t got = 0;
  /* The loop stops when fread returns 0 (end of file or a read error), or once an allocation has
     failed and left bytes NULL. */
  while (file.bytes != NULL &&
         (got = fread(file.bytes + file.size, 1, capacity - file.size, stream)) > 0) {
    file.size += got;
    /* Growing as soon as the buffer is exactly full means fread always has room to write. A file
       of exactly 65536 bytes is grown once, and the next fread returns 0. */
    if (file.size == capacity) {
      capacity *= 2;
      unsigned char* grown = realloc(file.bytes, capacity);
      /* When realloc fails, the old block is freed and bytes becomes NULL. The loop then ends, and
         the caller sees the file as unreadable. */
      if (grown == NULL) free(file.bytes);
      file.bytes = grown;
    }
  }
  fclose(stream);
  return file;
}

/* Whether the file holds exactly `text` (`size` bytes); says where not. */
static int file_equals(const char* path, const char* text, size_t size) {
  Bytes file = read_file(path);
  /* The sizes are compared before memcmp, so memcmp never reads past the end of the file buffer.
     An unreadable file never counts as equal, not even to an empty text. */
  int equal = file.bytes != NULL && file.size == size && memcmp(file.bytes, text, size) == 0;
  if (!equal) fprintf(stderr, "%s differs from the text expected (%zu bytes)\n", path, size);
  free(file.bytes);
  return equal;
}

/* Whether two files hold the same bytes; says which not. */
static int files_equal(const char* a, const char* b) {
  Bytes first = read_file(a);
  Bytes second = read_file(b);
  /* Both files must be readable and the same length before their bytes are compared. Two
     unreadable files are therefore reported as different, never as equal. */
  int equal = first.bytes != NULL && second.bytes != NULL && first.size == second.size &&
              memcmp(first.bytes, second.bytes, first.size) == 0;
  if (!equal) fprintf(stderr, "%s and %s differ\n", a, b);
  free(first.bytes);
  free(second.bytes);
  return equal;
}

/* Whether `message` is what the tool printed after "Error: " in the file `tool_stderr`. */
static int message_is_the_tools(const ostrevane_error* error, const char* tool_stderr) {
  /* tool_stderr is a name relative to WORK_DIR, such as "swapped.txt". */
  Bytes file = read_file(path_in(tool_stderr));
  int equal = 0;
  if (file.bytes != NULL) {
    /* A NUL-terminated copy lets strstr and strcmp work on the file's text. */
    char* text = malloc(file.size + 1);
    memcpy(text, file.bytes, file.size);
    text[file.size] = '\0';
    /* Only the first "Error: " counts. Anything before it in the tool's output is ignored. */
    const char* report = strstr(text, "Error: ");
    const char* message = ostrevane_error_message(error);
    size_t length = strlen(message);
    /* Adding 7 skips the seven characters of "Error: ". The message must follow directly and be
       followed by exactly one newline and the end of the file. For example, "Error: no such
       file\n" matches the message "no such file", but a trailing second line would not. */
    equal = report != NULL && strncmp(report + 7, message, length) == 0 &&
            strcmp(report + 7 + length, "\n") == 0;
    if (!equal) {
      fprintf(stderr, "the message\n%s\nis not the tool's (%s):\n%s", message, tool_stderr, text);
    }
    free(text);
  }
  free(file.bytes);
  return equal;
}

/* Returns the demo world opened from its two files, or NULL after the failure has been counted.
   The paths are copied out of path_in's slots so that later path_in calls cannot overwrite them. */
static ostrevane_world* open_demo_world(void) {
  ostrevane_world* world = NULL;
  ostrevane_error* error = NULL;
  char portal[4096];
  char cell[4096];
  snprintf(portal, sizeof portal, "%s", path_in("world/client_portal.dat"));
  snprintf(cell, sizeof cell, "%s", path_in("world/client_cell_1.dat"));
  /* ostrevane_error_status(NULL) is OSTREVANE_OK, so CHECK_STATUS alone would also pass an error
     object that carries OK. The CHECK after it insists that a success leaves error NULL. */
  CHECK_STATUS(ostrevane_world_open(portal, cell, &world, &error), error, OSTREVANE_OK);
  CHECK(error == NULL);
  return world;
}

/* ---- Versions ---- */

static void version_is_the_headers(void) {
  /* The packed version is major × 10000 + minor × 100 + patch, so 1.2.3 gives 10203. The string
     form must be the same three numbers joined by dots. */
  CHECK(ostrevane_version() == OSTREVANE_VERSION_MAJOR * 10000u + OSTREVANE_VERSION_MINOR * 100u +
                                   OSTREVANE_VERSION_PATCH);
  char text[32];
  snprintf(text, sizeof text, "%d.%d.%d", OSTREVANE_VERSION_MAJOR, OSTREVANE_VERSION_MINOR,
           OSTREVANE_VERSION_PATCH);
  CHECK(strcmp(ostrevane_version_string(), text) == 0);
}

/* ---- Refused arguments ---- */

static void null_pointers_are_refused_naming_them(ostrevane_world* world) {
  ostrevane_placement placement = {0x01000001u, 1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0};
  /* Every out-parameter starts with a value that is non-NULL or nonzero (a local's address, 7, a
     literal), so the checks after the loop prove that a refused call overwrote it. */
  ostrevane_placement* placements = (ostrevane_placement*)&placement; /* must be cleared */
  size_t count = 7;
  char* text = (char*)"not cleared";
  ostrevane_world* opened = (ostrevane_world*)&placement;
  char portal[4096];
  char cell[4096];
  snprintf(portal, sizeof portal, "%s", path_in("world/client_portal.dat"));
  snprintf(cell, sizeof cell, "%s", path_in("world/client_cell_1.dat"));
  const unsigned char bytes[4] = {0};
  /* which picks the call in the switch below, and name is the text its message must contain. Each
     case passes NULL for exactly one pointer and valid values for the rest, so the message has to
     name that one parameter. */
  struct {
    const char* name; /* the parameter the message must name */
    int which;
  } cases[] = {
      {"portal_path is NULL", 0},  {"cell_path is NULL", 1},  {"world is NULL", 2},
      {"portal_bytes is NULL", 3}, {"cell_bytes is NULL", 4}, {"world is NULL", 5},
      {"placements is NULL", 6},   {"count is NULL", 7},      {"world is NULL", 8},
      {"line is NULL", 9},         {"placement is NULL", 10}, {"out_dir is NULL", 11},
      {"world is NULL", 12},       {"out_dir is NULL", 13},   {"json is NULL", 14},
      {"world is NULL", 15},
  };
  /* Each round starts with a fresh NULL error, so every refusal must allocate its own error
     object. */
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    ostrevane_error* error = NULL;
    ostrevane_status status = OSTREVANE_OK;
    switch (cases[i].which) {
      case 0: status = ostrevane_world_open(NULL, cell, &opened, &error); break;
      case 1: status = ostrevane_world_open(portal, NULL, &opened, &error); break;
      case 2: status = ostrevane_world_open(portal, cell, NULL, &error); break;
      /* The buffers are four zero bytes, which are not archives. The INVALID_ARGUMENT expected
         below shows that the pointers are checked before any bytes are parsed. */
      case 3: status = ostrevane_world_open_memory(NULL, 4, bytes, 4, &opened, &error); break;
      case 4: status = ostrevane_world_open_memory(bytes, 4, NULL, 4, &opened, &error); break;
      case 5: status = ostrevane_world_open_memory(bytes, 4, bytes, 4, NULL, &error); break;
      case 6:
        status =
            ostrevane_bake_landblock(world, 0xA9B4, OSTREVANE_MATHS_SYSTEM, NULL, &count, &error);
        break;
      case 7:
        status = ostrevane_bake_landblock(world, 0xA9B4, OSTREVANE_MATHS_SYSTEM, &placements, NULL,
                                          &error);
        break;
      case 8:
        status = ostrevane_bake_landblock(NULL, 0xA9B4, OSTREVANE_MATHS_SYSTEM, &placements, &count,
                                          &error);
        break;
      case 9: status = ostrevane_format_line(&placement, OSTREVANE_FLOATS_SIX, NULL, &error); break;
      case 10: status = ostrevane_format_line(NULL, OSTREVANE_FLOATS_SIX, &text, &error); break;
      case 11:
        /* The summary pointer is NULL here as well. A NULL summary is accepted
           (area_bakes_are_the_tools_bakes relies on that), so out_dir is the only parameter the
           message may blame. */
        status = ostrevane_bake_area(world, 0xA9B4, 0xA9B4, NULL, OSTREVANE_MATHS_SYSTEM,
                                     OSTREVANE_FLOATS_SIX, 1, NULL, &error);
        break;
      case 12:
        status = ostrevane_bake_area(NULL, 0xA9B4, 0xA9B4, path_in("unused"),
                                     OSTREVANE_MATHS_SYSTEM, OSTREVANE_FLOATS_SIX, 1, NULL, &error);
        break;
      case 13:
        status = ostrevane_bake_world(world, NULL, OSTREVANE_MATHS_SYSTEM, OSTREVANE_FLOATS_SIX, 1,
                                      NULL, &error);
        break;
      case 14:
        status = ostrevane_record_json(world, OSTREVANE_PORTAL, 0x13000000u,
                                       OSTREVANE_JSON_INDENTED, NULL, &error);
        break;
      case 15:
        status = ostrevane_record_json(NULL, OSTREVANE_PORTAL, 0x13000000u, OSTREVANE_JSON_INDENTED,
                                       &text, &error);
        break;
    }
    /* A refusal must return INVALID_ARGUMENT and also store it in the error it fills. */
    CHECK_STATUS(status, error, OSTREVANE_ERROR_INVALID_ARGUMENT);
    if (strstr(ostrevane_error_message(error), cases[i].name) == NULL) {
      fprintf(stderr, "case %zu: \"%s\" does not say \"%s\"\n", i, ostrevane_error_message(error),
              cases[i].name);
      note_failure();
    }
    ostrevane_error_free(error);
  }
  /* The out-parameters a refused call was given are cleared. */
  CHECK(opened == NULL);
  /* placements was cleared by case 7, where count was the NULL argument, and count by case 6,
     where placements was. Each out-parameter is cleared even when its partner is the one refused. */
  CHECK(placements == NULL);
  /* count is cleared even though the pointer it came with was refused. */
  CHECK(count == 0);
  CHECK(text == NULL);

  /* Without an error to fill, a refusal is a status alone. */
  CHECK(ostrevane_world_open(NULL, NULL, &opened, NULL) == OSTREVANE_ERROR_INVALID_ARGUMENT);
  /* Nothing to read in a NULL error. */
  CHECK(ostrevane_error_status(NULL) == OSTREVANE_OK);
  /* A NULL error gives an empty string, not NULL, so its message can be printed without a check.
     CHECK_STATUS relies on this when a call leaves error NULL. */
  CHECK(strcmp(ostrevane_error_message(NULL), "") == 0);
}

/* Each case passes one value outside its range and expects a message that quotes that value back. */
static void values_out_of_range_are_refused(ostrevane_world* world) {
  ostrevane_placement placement = {0x01000001u, 1, 2, 3, 1, 0, 0, 0, 1, 0, 0, 0};
  ostrevane_placement* placements = NULL;
  size_t count = 0;
  char* text = NULL;
  /* This directory must never be created, since every bake below that names it is refused. The
     last check confirms that. */
  const char* out = path_in("refused");
  struct {
    const char* says;
    int which;
  } cases[] = {
      {"landblock_id 0x1A9B4 is not a landblock id", 0},
      {"maths 7 is neither", 1},
      {"floats 9 is neither", 2},
      {"first 0x10000 is not a landblock id", 3},
      {"last 0xFFFFFFFF is not a landblock id", 4},
      {"area 0xAFBA:0xA3AE: ", 5}, /* then the tool's words for --area */
      {"jobs 1025 is more than 1024", 6},
      {"archive 2 is neither", 7},
      {"layout 5 is neither", 8},
      {"maths 2 is neither", 9},
  };
  /* A fresh error each round, as in the null-pointer cases. */
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    ostrevane_error* error = NULL;
    ostrevane_status status = OSTREVANE_OK;
    /* Case 0 passes an id wider than 16 bits, and case 5 passes an area whose first corner lies
       beyond its last. Case 6 asks for 1025 jobs against a limit of 1024. The remaining cases cast
       integers that are not members of the enums. */
    switch (cases[i].which) {
      case 0:
        status = ostrevane_bake_landblock(world, 0x1A9B4u, OSTREVANE_MATHS_SYSTEM, &placements,
                                          &count, &error);
        break;
      case 1:
        status = ostrevane_bake_landblock(world, 0xA9B4, (ostrevane_maths)7, &placements, &count,
                                          &error);
        break;
      case 2:
        status = ostrevane_format_line(&placement, (ostrevane_float_form)9, &text, &error);
        break;
      case 3:
        status = ostrevane_bake_area(world, 0x10000u, 0xA9B4, out, OSTREVANE_MATHS_SYSTEM,
                                     OSTREVANE_FLOATS_SIX, 1, NULL, &error);
        break;
      case 4:
        status = ostrevane_bake_area(world, 0xA9B4, 0xFFFFFFFFu, out, OSTREVANE_MATHS_SYSTEM,
                                     OSTREVANE_FLOATS_SIX, 1, NULL, &error);
        break;
      case 5:
        status = ostrevane_bake_area(world, 0xAFBA, 0xA3AE, out, OSTREVANE_MATHS_SYSTEM,
                                     OSTREVANE_FLOATS_SIX, 1, NULL, &error);
        break;
      case 6:
        status = ostrevane_bake_world(world, out, OSTREVANE_MATHS_SYSTEM, OSTREVANE_FLOATS_SIX,
                                      1025, NULL, &error);
        break;
      case 7:
        status = ostrevane_record_json(world, (ostrevane_archive)2, 0x13000000u,
                                       OSTREVANE_JSON_INDENTED, &text, &error);
        break;
      case 8:
        status = ostrevane_record_json(world, OSTREVANE_PORTAL, 0x13000000u,
                                       (ostrevane_json_layout)5, &text, &error);
        break;
      case 9:
        status = ostrevane_bake_world(world, out, (ostrevane_maths)2, OSTREVANE_FLOATS_SIX, 1, NULL,
                                      &error);
        break;
    }
    CHECK_STATUS(status, error, OSTREVANE_ERROR_INVALID_ARGUMENT);
    if (strstr(ostrevane_error_message(error), cases[i].says) == NULL) {
      fprintf(stderr, "case %zu: \"%s\" does not say \"%s\"\n", i, ostrevane_error_message(error),
              cases[i].says);
      note_failure();
    }
    ostrevane_error_free(error);
  }
  /* Refused value checks, like refused pointers, leave the out-parameters at NULL and 0. */
  CHECK(placements == NULL && count == 0 && text == NULL);
  /* Nothing was created for a refused area. */
  CHECK(read_file(path_in("refused/manifest.tsv")).bytes == NULL);
}

/* These calls pass the library pointers it never handed out and pointers it has already freed. */
static void foreign_and_freed_pointers_are_refused_or_ignored(void) {
  /* Objects of the caller's, never handed out by the library. */
  ostrevane_placement local = {0};
  char local_text[8] = "text";
  ostrevane_world* foreign = (ostrevane_world*)&local;
  ostrevane_placement* placements = NULL;
  size_t count = 0;
  ostrevane_error* error = NULL;
  CHECK_STATUS(ostrevane_bake_landblock(foreign, 0xA9B4, OSTREVANE_MATHS_SYSTEM, &placements,
                                        &count, &error),
               error, OSTREVANE_ERROR_INVALID_ARGUMENT);
  CHECK(strstr(ostrevane_error_message(error), "not an open world of this library") != NULL);
  ostrevane_error_free(error);
  /* An error pointer the library did not create reports INVALID_ARGUMENT, and its message reads as
     empty. */
  CHECK(ostrevane_error_status((const ostrevane_error*)&local) == OSTREVANE_ERROR_INVALID_ARGUMENT);
  CHECK(strcmp(ostrevane_error_message((const ostrevane_error*)local_text), "") == 0);

  /* A world freed is no longer one; freeing again, or as another kind, does nothing. */
  ostrevane_world* world = open_demo_world();
  /* Passing a world to the placement, string and error free functions must leave it open; the bake
     that follows still succeeds. */
  ostrevane_placements_free((ostrevane_placement*)world);
  ostrevane_string_free((char*)world);
  ostrevane_error_free((ostrevane_error*)world);
  CHECK_STATUS(
      ostrevane_bake_landblock(world, 0xA9B4, OSTREVANE_MATHS_SYSTEM, &placements, &count, &error),
      error, OSTREVANE_OK);
  ostrevane_placements_free(placements);
  /* The second ostrevane_world_free is a no-op. After it, the pointer no longer names an open
     world, and the bake below is refused with INVALID_ARGUMENT. */
  ostrevane_world_free(world);
  ostrevane_world_free(world);
  CHECK_STATUS(
      ostrevane_bake_landblock(world, 0xA9B4, OSTREVANE_MATHS_SYSTEM, &placements, &count, &error),
      error, OSTREVANE_ERROR_INVALID_ARGUMENT);
  ostrevane_error_free(error);
  /* Freeing the same error twice is accepted. */
  ostrevane_error_free(error);

  /* Every free function takes NULL and the caller's own objects. */
  ostrevane_world_free(NULL);
  ostrevane_error_free(NULL);
  ostrevane_placements_free(NULL);
  ostrevane_string_free(NULL);
  ostrevane_world_free(foreign);
  /* The caller's own objects survive being passed to the free functions; local_text still reads
     "text" afterwards. */
  ostrevane_placements_free(&local);
  ostrevane_string_free(local_text);
  CHECK(strcmp(local_text, "text") == 0);
}

/* ---- Opening worlds ---- */

static void bad_paths_fail_as_the_tools_do(void) {
  /* Each case opens a pair of paths that the tool also failed to open, and compares the two
     failures. */
  char portal[4096];
  char cell[4096];
  snprintf(portal, sizeof portal, "%s", path_in("world/client_portal.dat"));
  snprintf(cell, sizeof cell, "%s", path_in("world/client_cell_1.dat"));
  struct {
    const char* portal;
    const char* cell;
    const char* tool_stderr; /* the tool's failure for the same paths */
  } cases[] = {
      {"missing/client_portal.dat", cell, "missing-portal.txt"},
      {portal, "missing/client_cell_1.dat", "missing-cell.txt"},
      {cell, portal, "swapped.txt"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* Starts non-NULL so the CHECK below shows that a failed open writes NULL. */
    ostrevane_world* world = (ostrevane_world*)cases; /* must be cleared */
    ostrevane_error* error = NULL;
    char portal_path[4096];
    /* An entry beginning with '/' is taken as a complete path (the demo files), and any other
       entry is joined onto WORK_DIR. */
    snprintf(portal_path, sizeof portal_path, "%s",
             cases[i].portal[0] == '/' ? cases[i].portal : path_in(cases[i].portal));
    char cell_path[4096];
    snprintf(cell_path, sizeof cell_path, "%s",
             cases[i].cell[0] == '/' ? cases[i].cell : path_in(cases[i].cell));
    CHECK_STATUS(ostrevane_world_open(portal_path, cell_path, &world, &error), error,
                 OSTREVANE_ERROR_ARCHIVE);
    CHECK(world == NULL);
    CHECK(message_is_the_tools(error, cases[i].tool_stderr));
    ostrevane_error_free(error);
  }
}

/* Opens from memory buffers that are empty, truncated, damaged or swapped, and expects each
   message to name the archive by its in-memory label. */
static void corrupt_buffers_fail_naming_the_archive(void) {
  Bytes portal = read_file(path_in("world/client_portal.dat"));
  Bytes cell = read_file(path_in("world/client_cell_1.dat"));
  /* The portal must be larger than the 400-byte truncation and the damaged bytes used below. */
  CHECK(portal.bytes != NULL && cell.bytes != NULL && portal.size > 1024);
  if (portal.bytes == NULL || cell.bytes == NULL) return;
  /* The portal archive with its directory's first node pointing past the end. */
  unsigned char* bad_root = malloc(portal.size);
  memcpy(bad_root, portal.bytes, portal.size);
  /* Four bytes are set to 0xFF, and nothing else in the copy changes. */
  memset(bad_root + 320 + 32, 0xFF, 4); /* root_offset: the header's ninth field */
  const unsigned char empty[1] = {0};
  struct {
    const void* portal;
    size_t portal_size;
    const void* cell;
    size_t cell_size;
    const char* says;
  } cases[] = {
      {empty, 0, cell.bytes, cell.size, "open portal archive (portal in memory)"},
      {portal.bytes, 400, cell.bytes, cell.size, "open portal archive (portal in memory)"},
      {bad_root, portal.size, cell.bytes, cell.size, "open portal archive (portal in memory)"},
      {portal.bytes, portal.size, cell.bytes, 100, "open cell archive (cell in memory)"},
      {cell.bytes, cell.size, portal.bytes, portal.size,
       "the portal archive (portal in memory) holds no region record 0x13000000"},
  };
  /* The five cases are: a zero-length portal, a 400-byte portal, the damaged portal, a 100-byte
     cell, and the two buffers swapped. The swapped pair opens as archives but fails because the
     portal holds no region record 0x13000000. */
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    ostrevane_world* world = NULL;
    ostrevane_error* error = NULL;
    CHECK_STATUS(ostrevane_world_open_memory(cases[i].portal, cases[i].portal_size, cases[i].cell,
                                             cases[i].cell_size, &world, &error),
                 error, OSTREVANE_ERROR_ARCHIVE);
    CHECK(world == NULL);
    if (strstr(ostrevane_error_message(error), cases[i].says) == NULL) {
      fprintf(stderr, "case %zu: \"%s\" does not say \"%s\"\n", i, ostrevane_error_message(error),
              cases[i].says);
      note_failure();
    }
    ostrevane_error_free(error);
  }
  /* bad_root and both file buffers are owned by this test. */
  free(bad_root);
  free(portal.bytes);
  free(cell.bytes);
}

/* ---- Bakes ---- */

/* The landblock's lines through the interface, as its landblock file holds them. */
static char* landblock_text(const ostrevane_world* world, uint32_t id, ostrevane_maths maths,
                            ostrevane_float_form floats, size_t* size) {
  /* Bakes one landblock, formats each placement as one line, and returns the lines in a malloc'd
     buffer the caller frees, with the byte count in *size. On a failed bake it returns NULL. */
  ostrevane_placement* placements = NULL;
  size_t count = 0;
  ostrevane_error* error = NULL;
  *size = 0;
  if (ostrevane_bake_landblock(world, id, maths, &placements, &count, &error) != OSTREVANE_OK) {
    fprintf(stderr, "bake of 0x%04X: %s\n", (unsigned)id, ostrevane_error_message(error));
    note_failure();
    ostrevane_error_free(error);
    return NULL;
  }
  /* The capacity allows up to 600 bytes per line plus 1024 spare; 50 placements, for example, get
     31024 bytes. The CHECK in the loop reports lines that would not fit. */
  size_t capacity = 1024 + count * 600;
  char* text = malloc(capacity);
  for (size_t i = 0; i < count; ++i) {
    char* line = NULL;
    CHECK_STATUS(ostrevane_format_line(&placements[i], floats, &line, &error), error, OSTREVANE_OK);
    /* A failed format has already been counted by CHECK_STATUS. That placement is skipped, so the
       text lacks its line and no longer matches the file. */
    if (line == NULL) continue;
    size_t length = strlen(line);
    CHECK(*size + length + 1 <= capacity);
    memcpy(text + *size, line, length);
    /* Each line ends in one newline, matching the landblock file's one line per placement. */
    text[*size + length] = '\n';
    *size += length + 1;
    ostrevane_string_free(line);
  }
  /* The placements and each line go back through the library's own free functions. */
  ostrevane_placements_free(placements);
  return text;
}

/* The ring is columns 0xA3 to 0xAF by rows 0xAE to 0xBA, which is 13 × 13 = 169 landblocks. Each
   is checked against the file the tool baked with the same maths and float form. */
static void ring_landblocks_are_the_tools_lines(const ostrevane_world* world) {
  struct {
    ostrevane_maths maths;
    ostrevane_float_form floats;
    const char* tool_dir;
  } cases[] = {
      {OSTREVANE_MATHS_SYSTEM, OSTREVANE_FLOATS_SIX, "tool-six"},
      {OSTREVANE_MATHS_PORTABLE, OSTREVANE_FLOATS_EXACT, "tool-exact"},
  };
  for (size_t c = 0; c < sizeof cases / sizeof cases[0]; ++c) {
    size_t placements = 0;
    for (uint32_t x = 0xA3; x <= 0xAF; ++x) {
      for (uint32_t y = 0xAE; y <= 0xBA; ++y) {
        /* x becomes the high byte and y the low byte, so x 0xA9 and y 0xB4 give 0xA9B4. */
        const uint32_t id = x << 8 | y;
        size_t size = 0;
        char* text = landblock_text(world, id, cases[c].maths, cases[c].floats, &size);
        char name[64];
        snprintf(name, sizeof name, "%s/0x%04X.scenery.jsonl", cases[c].tool_dir, (unsigned)id);
        CHECK(text != NULL && file_equals(path_in(name), text, size));
        /* Each line ends in exactly one newline, so counting newlines counts placements. A total
           of zero would mean the matches were all empty files, and the CHECK below rejects that. */
        for (size_t i = 0; i < size; ++i) placements += (size_t)(text[i] == '\n');
        free(text);
      }
    }
    CHECK(placements > 0);
  }
}

/* 0x0101 has no terrain in the demo world. count starts at 3 to show that the failure clears it,
   and the message must name the cell archive's file. */
static void landblock_without_terrain_is_not_found(const ostrevane_world* world) {
  ostrevane_placement* placements = NULL;
  size_t count = 3;
  ostrevane_error* error = NULL;
  CHECK_STATUS(
      ostrevane_bake_landblock(world, 0x0101, OSTREVANE_MATHS_SYSTEM, &placements, &count, &error),
      error, OSTREVANE_ERROR_NOT_FOUND);
  CHECK(placements == NULL && count == 0);
  CHECK(strstr(ostrevane_error_message(error), "client_cell_1.dat") != NULL);
  ostrevane_error_free(error);
}

/* Every landblock file of the ring and the manifest of `dir` equal the tool's in `tool_dir`. */
static void bake_directory_is_the_tools(const char* dir, const char* tool_dir) {
  /* dir and tool_dir are relative to WORK_DIR. This compares 169 landblock files plus the
     manifest. */
  char mine[4096];
  char theirs[4096];
  for (uint32_t x = 0xA3; x <= 0xAF; ++x) {
    for (uint32_t y = 0xAE; y <= 0xBA; ++y) {
      snprintf(mine, sizeof mine, "%s/0x%04X.scenery.jsonl", dir, (unsigned)(x << 8 | y));
      snprintf(theirs, sizeof theirs, "%s/0x%04X.scenery.jsonl", tool_dir, (unsigned)(x << 8 | y));
      CHECK(files_equal(path_in(mine), path_in(theirs)));
    }
  }
  snprintf(mine, sizeof mine, "%s/manifest.tsv", dir);
  snprintf(theirs, sizeof theirs, "%s/manifest.tsv", tool_dir);
  CHECK(files_equal(path_in(mine), path_in(theirs)));
}

/* The summary's digests are the manifest's `all` row. */
static void summary_is_the_manifests(const ostrevane_area_summary* summary, const char* dir) {
  char name[4096];
  snprintf(name, sizeof name, "%s/manifest.tsv", dir);
  Bytes manifest = read_file(path_in(name));
  char row[256];
  /* The leading newline anchors the row at the start of a line, so "all" cannot match the end of
     some other row. An example row is "\nall\t1234\t<64 hex>\t<64 hex>\n". */
  snprintf(row, sizeof row, "\nall\t%llu\t%s\t%s\n", (unsigned long long)summary->placements,
           summary->text_digest, summary->bits_digest);
  /* Each digest is a SHA-256 written as 64 hex characters. */
  CHECK(manifest.bytes != NULL && strlen(summary->text_digest) == 64 &&
        strlen(summary->bits_digest) == 64);
  if (manifest.bytes != NULL) {
    char* text = malloc(manifest.size + 1);
    memcpy(text, manifest.bytes, manifest.size);
    text[manifest.size] = '\0';
    CHECK(strstr(text, row) != NULL);
    free(text);
  }
  /* 169 is the 13 × 13 ring, whether it was baked as an area or as the whole world. */
  CHECK(summary->landblocks == 169);
  free(manifest.bytes);
}

/* The area bake with two jobs must equal the tool-six bake. The whole-world bake in portable maths
   with exact floats must equal tool-exact, which the tool baked with --all. */
static void area_bakes_are_the_tools_bakes(const ostrevane_world* world) {
  ostrevane_area_summary summary;
  ostrevane_error* error = NULL;
  CHECK_STATUS(ostrevane_bake_area(world, 0xA3AE, 0xAFBA, path_in("c-six"), OSTREVANE_MATHS_SYSTEM,
                                   OSTREVANE_FLOATS_SIX, 2, &summary, &error),
               error, OSTREVANE_OK);
  bake_directory_is_the_tools("c-six", "tool-six");
  summary_is_the_manifests(&summary, "c-six");

  CHECK_STATUS(ostrevane_bake_world(world, path_in("c-exact"), OSTREVANE_MATHS_PORTABLE,
                                    OSTREVANE_FLOATS_EXACT, 1, &summary, &error),
               error, OSTREVANE_OK);
  bake_directory_is_the_tools("c-exact", "tool-exact");
  summary_is_the_manifests(&summary, "c-exact");

  /* A second bake into a bake's directory replaces it; the summary may be left out. */
  CHECK_STATUS(ostrevane_bake_area(world, 0xA3AE, 0xAFBA, path_in("c-six"), OSTREVANE_MATHS_SYSTEM,
                                   OSTREVANE_FLOATS_SIX, 0, NULL, &error),
               error, OSTREVANE_OK);
  /* The rebake used 0 jobs and no summary; both are accepted, and the files still equal the
     tool's. */
  bake_directory_is_the_tools("c-six", "tool-six");
}

/* Each case is an output directory that must be refused, with the status and message the tool gave
   or the words listed in the case. */
static void unwritable_or_foreign_directories_are_refused(const ostrevane_world* world) {
  struct {
    const char* out;
    uint32_t first;
    uint32_t last;
    ostrevane_status status;
    const char* tool_stderr; /* the tool's failure, or NULL */
    const char* says;
  } cases[] = {
      /* Under a regular file: the directory cannot be created. */
      {"world/client_portal.dat/bake", 0xA3AE, 0xAFBA, OSTREVANE_ERROR_OUTPUT, "under-file.txt",
       NULL},
      /* Holding a file no bake wrote. */
      {"foreign", 0xA3AE, 0xAFBA, OSTREVANE_ERROR_OUTPUT, "foreign.txt", NULL},
      /* No terrain in the area: nothing to bake. */
      {"nothing", 0x0101, 0x0202, OSTREVANE_ERROR_NOT_FOUND, NULL, "client_cell_1.dat"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    ostrevane_area_summary summary;
    /* Set to 99 so the CHECK below shows that a failed bake resets the summary. */
    summary.landblocks = 99;
    ostrevane_error* error = NULL;
    CHECK_STATUS(
        ostrevane_bake_area(world, cases[i].first, cases[i].last, path_in(cases[i].out),
                            OSTREVANE_MATHS_SYSTEM, OSTREVANE_FLOATS_SIX, 1, &summary, &error),
        error, cases[i].status);
    CHECK(summary.landblocks == 0);
    /* CHECK expands to a single statement, so it can be the unbraced body of this if. */
    if (cases[i].tool_stderr != NULL) CHECK(message_is_the_tools(error, cases[i].tool_stderr));
    if (cases[i].says != NULL) CHECK(strstr(ostrevane_error_message(error), cases[i].says) != NULL);
    ostrevane_error_free(error);
  }
  /* The foreign file is left alone. */
  CHECK(file_equals(path_in("foreign/notes.txt"), "mine\n", 5));
}

/* The world from memory bakes as the world from its files, though the caller's buffers change
 * after opening; its manifest names the archives as in memory, with their digests. */
static void memory_world_is_a_copy(void) {
  /* Reads both archives into buffers that this test owns and later spoils. */
  Bytes portal = read_file(path_in("world/client_portal.dat"));
  Bytes cell = read_file(path_in("world/client_cell_1.dat"));
  if (portal.bytes == NULL || cell.bytes == NULL) {
    CHECK(!"the demo world reads");
    return;
  }
  ostrevane_world* world = NULL;
  ostrevane_error* error = NULL;
  CHECK_STATUS(
      ostrevane_world_open_memory(portal.bytes, portal.size, cell.bytes, cell.size, &world, &error),
      error, OSTREVANE_OK);
  /* The buffers are overwritten and freed right after opening. If the world still read them, the
     bakes below would change, so matching output shows it holds its own copy. */
  memset(portal.bytes, 0xAB, portal.size);
  memset(cell.bytes, 0xCD, cell.size);
  free(portal.bytes);
  free(cell.bytes);

  size_t size = 0;
  char* text = landblock_text(world, 0xA9B4, OSTREVANE_MATHS_SYSTEM, OSTREVANE_FLOATS_SIX, &size);
  CHECK(text != NULL && file_equals(path_in("tool-six/0xA9B4.scenery.jsonl"), text, size));
  free(text);

  ostrevane_area_summary summary;
  CHECK_STATUS(
      ostrevane_bake_area(world, 0xA3AE, 0xAFBA, path_in("c-memory"), OSTREVANE_MATHS_SYSTEM,
                          OSTREVANE_FLOATS_SIX, 2, &summary, &error),
      error, OSTREVANE_OK);
  Bytes mine = read_file(path_in("c-memory/manifest.tsv"));
  Bytes theirs = read_file(path_in("tool-six/manifest.tsv"));
  /* Both manifests are compared as strings, and each needs a NUL-terminated copy. */
  if (mine.bytes != NULL && theirs.bytes != NULL) {
    char* text_mine = malloc(mine.size + 1);
    char* text_theirs = malloc(theirs.size + 1);
    memcpy(text_mine, mine.bytes, mine.size);
    memcpy(text_theirs, theirs.bytes, theirs.size);
    text_mine[mine.size] = '\0';
    text_theirs[theirs.size] = '\0';
    /* The same rows up to the paths: the landblocks, the totals and the maths. */
    const char* paths_mine = strstr(text_mine, "portal_path\t");
    const char* paths_theirs = strstr(text_theirs, "portal_path\t");
    CHECK(paths_mine != NULL && paths_theirs != NULL &&
          paths_mine - text_mine == paths_theirs - text_theirs &&
          memcmp(text_mine, text_theirs, (size_t)(paths_mine - text_mine)) == 0);
    /* The path rows carry the in-memory labels instead of file paths. */
    CHECK(strstr(text_mine, "portal_path\t(portal in memory)\n") != NULL);
    CHECK(strstr(text_mine, "cell_path\t(cell in memory)\n") != NULL);
    /* The archives' digests are those of their files. */
    const char* keys[] = {"\nportal_size\t", "\nportal_sha256\t", "\ncell_size\t",
                          "\ncell_sha256\t"};
    /* The keys begin with a newline, so each matches a row name at the start of a line. */
    for (size_t i = 0; i < sizeof keys / sizeof keys[0]; ++i) {
      const char* a = strstr(text_mine, keys[i]);
      const char* b = strstr(text_theirs, keys[i]);
      /* a + 1 skips that newline, and strcspn measures the key plus its value up to the end of the
         line. "\nportal_size\t1234\n", for example, gives 16, and 17 bytes are compared with the
         newline included. */
      CHECK(a != NULL && b != NULL && strcspn(a + 1, "\n") == strcspn(b + 1, "\n") &&
            strncmp(a, b, strcspn(a + 1, "\n") + 1) == 0);
    }
    free(text_mine);
    free(text_theirs);
  } else {
    CHECK(!"both manifests read");
  }
  free(mine.bytes);
  free(theirs.bytes);
  /* The memory world is freed here; the shared demo world stays open for the later tests. */
  ostrevane_world_free(world);
}

/* ---- Records ---- */

static void records_are_the_tools_documents(const ostrevane_world* world) {
  /* Each record's JSON must match the `ostrevane-dat show` document for the same archive, id and
     layout. */
  struct {
    ostrevane_archive archive;
    uint32_t id;
    ostrevane_json_layout layout;
    const char* tool_output;
  } cases[] = {
      {OSTREVANE_PORTAL, 0x13000000u, OSTREVANE_JSON_INDENTED, "show-region.json"},
      {OSTREVANE_PORTAL, 0x02000005u, OSTREVANE_JSON_COMPACT, "show-setup.json"},
      {OSTREVANE_CELL, 0xA9B4FFFFu, OSTREVANE_JSON_INDENTED, "show-landblock.json"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    char* json = NULL;
    ostrevane_error* error = NULL;
    CHECK_STATUS(
        ostrevane_record_json(world, cases[i].archive, cases[i].id, cases[i].layout, &json, &error),
        error, OSTREVANE_OK);
    /* strlen(json) is used as the length, so the document must equal the whole file, including any
       final newline. */
    CHECK(json != NULL && file_equals(path_in(cases[i].tool_output), json, strlen(json)));
    ostrevane_string_free(json);
  }
}

/* The three cases are a portal id with no record, a portal region id asked of the cell archive,
   and an id with no record kind, which fails as a decode error. */
static void record_failures_are_the_tools(const ostrevane_world* world) {
  struct {
    ostrevane_archive archive;
    uint32_t id;
    ostrevane_status status;
    const char* tool_stderr; /* the tool's failure, or NULL */
    const char* says;
  } cases[] = {
      {OSTREVANE_PORTAL, 0x12FFFFFFu, OSTREVANE_ERROR_NOT_FOUND, "show-missing.txt", NULL},
      {OSTREVANE_CELL, 0x13000000u, OSTREVANE_ERROR_NOT_FOUND, NULL, "fetch 0x13000000 from "},
      {OSTREVANE_PORTAL, 0x05000000u, OSTREVANE_ERROR_DECODE, NULL,
       "no record kind for id 0x05000000"},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    /* Starts non-NULL to show that each failure clears json. */
    char* json = (char*)"not cleared";
    ostrevane_error* error = NULL;
    CHECK_STATUS(ostrevane_record_json(world, cases[i].archive, cases[i].id,
                                       OSTREVANE_JSON_INDENTED, &json, &error),
                 error, cases[i].status);
    CHECK(json == NULL);
    if (cases[i].tool_stderr != NULL) CHECK(message_is_the_tools(error, cases[i].tool_stderr));
    if (cases[i].says != NULL) CHECK(strstr(ostrevane_error_message(error), cases[i].says) != NULL);
    ostrevane_error_free(error);
  }
}

/* ---- Threads ---- */

typedef struct {
  /* Each thread writes only its own Column, and main reads mismatches after pthread_join, so no
     lock is needed. */
  const ostrevane_world* world;
  uint32_t x; /* the column of the ring this thread bakes */
  int mismatches;
} Column;

/* Bakes the 13 landblocks of one column and compares each with the tool-six file. Mismatches are
   counted per column, on top of whatever landblock_text reports through note_failure. */
static void* bake_column(void* argument) {
  Column* column = argument;
  for (uint32_t y = 0xAE; y <= 0xBA; ++y) {
    const uint32_t id = column->x << 8 | y;
    size_t size = 0;
    char* text =
        landblock_text(column->world, id, OSTREVANE_MATHS_SYSTEM, OSTREVANE_FLOATS_SIX, &size);
    char name[4096]; /* not path_in, whose buffers are shared */
    snprintf(name, sizeof name, "%s/tool-six/0x%04X.scenery.jsonl", work_dir, (unsigned)id);
    if (text == NULL || !file_equals(name, text, size)) ++column->mismatches;
    free(text);
  }
  return NULL;
}

static void threads_bake_through_one_world(const ostrevane_world* world) {
  enum { kThreads = 4 };
  pthread_t threads[kThreads];
  Column columns[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    columns[i].world = world;
    /* The columns are 0xA3, 0xA6, 0xA9 and 0xAC: four different columns of the ring, baked at the
       same time through one const world. */
    columns[i].x = 0xA3u + (uint32_t)i * 3u;
    columns[i].mismatches = 0;
    CHECK(pthread_create(&threads[i], NULL, bake_column, &columns[i]) == 0);
  }
  for (int i = 0; i < kThreads; ++i) {
    CHECK(pthread_join(threads[i], NULL) == 0);
    /* Read only after the join, once that thread has finished writing it. */
    CHECK(columns[i].mismatches == 0);
  }
}

int main(int argc, char** argv) {
  /* The exit codes are 2 for wrong usage and 1 for failed checks or a world that would not open. */
  if (argc != 2) {
    fprintf(stderr, "usage: c_api_test WORK_DIR\n");
    return 2;
  }
  work_dir = argv[1];
  ostrevane_world* world = open_demo_world();
  /* Most tests need the shared world. Its failure has already been counted and printed by
     open_demo_world. */
  if (world == NULL) return 1;

  version_is_the_headers();
  null_pointers_are_refused_naming_them(world);
  values_out_of_range_are_refused(world);
  /* This test and memory_world_is_a_copy open and free worlds of their own. The shared world is
     freed only after the threaded test at the end. */
  foreign_and_freed_pointers_are_refused_or_ignored();
  bad_paths_fail_as_the_tools_do();
  corrupt_buffers_fail_naming_the_archive();
  ring_landblocks_are_the_tools_lines(world);
  landblock_without_terrain_is_not_found(world);
  area_bakes_are_the_tools_bakes(world);
  unwritable_or_foreign_directories_are_refused(world);
  memory_world_is_a_copy();
  records_are_the_tools_documents(world);
  record_failures_are_the_tools(world);
  threads_bake_through_one_world(world);

  ostrevane_world_free(world);
  /* All threads have been joined by now, so failures is read without the lock. */
  if (failures != 0) {
    fprintf(stderr, "%d checks failed\n", failures);
    return 1;
  }
  return 0;
}
