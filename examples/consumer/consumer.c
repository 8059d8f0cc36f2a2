/* A program over the C interface, built against an installed tree: opens a world from its two
 * archives, bakes the ring (the 13 x 13 landblocks 0xA3AE to 0xAFBA around 0xA9B4) into a
 * directory, and prints the manifest's digest of the landblock files.
 *
 *   cc consumer.c $(pkg-config --cflags --libs ostrevane) -o consumer
 *   ./consumer world/client_portal.dat world/client_cell_1.dat bake
 *
 * or with CMake: find_package(Ostrevane) and target_link_libraries(consumer Ostrevane::ostrevane_c)
 * (CMakeLists.txt beside this file). */
#include <ostrevane/ostrevane.h>
#include <stdio.h>

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: %s PORTAL CELL OUT_DIR\n", argv[0]);
    return 2;
  }
  ostrevane_world* world = NULL;
  ostrevane_error* error = NULL;
  ostrevane_area_summary summary;
  if (ostrevane_world_open(argv[1], argv[2], &world, &error) != OSTREVANE_OK ||
      ostrevane_bake_area(world, 0xA3AE, 0xAFBA, argv[3], OSTREVANE_MATHS_PORTABLE,
                          OSTREVANE_FLOATS_SIX, 0, &summary, &error) != OSTREVANE_OK) {
    fprintf(stderr, "Error: %s\n", ostrevane_error_message(error));
    ostrevane_error_free(error);
    ostrevane_world_free(world);
    return 1;
  }
  printf("libostrevane %s: %u landblocks, %llu placements\n", ostrevane_version_string(),
         (unsigned)summary.landblocks, (unsigned long long)summary.placements);
  printf("%s\n", summary.text_digest);
  ostrevane_world_free(world);
  return 0;
}
