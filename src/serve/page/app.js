// The map page: the server's tiles in a pannable, zoomable map of the whole world, what a click
// finds, search, the drift layer and list, the legend and scale bar, and the view in the address.
'use strict';

(function () {
  const WORLD = 256;  // landblocks a side; one map unit is one landblock
  const UNITS = 192;  // units a landblock
  const LAYER_NAMES = { density: 'Placement density', height: 'Terrain height', drift: 'Drift' };

  // North up: y (north) grows upwards, landblock 0xXXYY spans [XX, XX + 1) × [YY, YY + 1).
  const crs = L.extend({}, L.CRS.Simple, {
    transformation: new L.Transformation(1, 0, -1, WORLD),
  });
  const map = L.map('map', {
    crs: crs,
    minZoom: 0,
    maxZoom: 12,
    zoomSnap: 1,
    preferCanvas: true,
    attributionControl: false,
    maxBounds: [[-WORLD / 2, -WORLD / 2], [WORLD * 1.5, WORLD * 1.5]],
  });

  let world = null;
  let baseName = 'density';
  let selection = null;  // "A9B4" or "A9B4:12"
  let selectionMark = null;
  const driftMarkers = L.layerGroup();
  let drift = null;

  const $ = (id) => document.getElementById(id);

  function hex4(id) { return '0x' + id.toString(16).toUpperCase().padStart(4, '0'); }
  function landblockOf(text) { return parseInt(text.replace(/^0x/i, ''), 16); }
  function centreOf(id) { return L.latLng((id & 0xFF) + 0.5, (id >> 8) + 0.5); }
  function pointOf(id, x, y) { return L.latLng((id & 0xFF) + y / UNITS, (id >> 8) + x / UNITS); }
  function fmt(v, digits) { return v === null || v === undefined ? '—' : Number(v).toFixed(digits); }
  function thousands(n) { return Number(n).toLocaleString('en-US'); }

  function element(tag, attributes, children) {
    const e = document.createElement(tag);
    for (const [k, v] of Object.entries(attributes || {})) {
      if (k === 'text') e.textContent = v; else if (k === 'onclick') e.onclick = v; else e.setAttribute(k, v);
    }
    for (const c of children || []) e.append(c);
    return e;
  }

  function facts(rows) {
    return element('table', { class: 'facts' }, rows.filter((r) => r).map(([k, v]) =>
      element('tr', {}, [element('th', { text: k }), element('td', {}, [v instanceof Node ? v : String(v)])])));
  }

  async function getJson(url) {
    const response = await fetch(url);
    const body = await response.text();
    if (!response.ok) throw new Error(body.trim() || response.statusText);
    return JSON.parse(body);
  }

  function note(text) { $('info').replaceChildren(element('p', { class: 'note', text: text })); }

  // --- the view in the address -------------------------------------------------------------

  function writeAddress() {
    const c = map.getCenter();
    let hash = '#z=' + map.getZoom() + '&x=' + c.lng.toFixed(4) + '&y=' + c.lat.toFixed(4) + '&layer=' + baseName;
    if (selection) hash += '&sel=' + selection;
    if (location.hash !== hash) history.replaceState(null, '', hash);
  }

  function readAddress() {
    const values = {};
    for (const part of location.hash.replace(/^#/, '').split('&')) {
      const [k, v] = part.split('=');
      if (k && v !== undefined) values[k] = decodeURIComponent(v);
    }
    const z = parseInt(values.z, 10);
    const x = parseFloat(values.x);
    const y = parseFloat(values.y);
    return {
      view: Number.isFinite(z) && Number.isFinite(x) && Number.isFinite(y) ? { z: z, x: x, y: y } : null,
      layer: values.layer in LAYER_NAMES ? values.layer : null,
      selection: /^(0x)?[0-9a-f]{4}(:[0-9]+)?$/i.test(values.sel || '') ? values.sel : null,
    };
  }

  // --- what a click finds ------------------------------------------------------------------

  function mark(latlng, landblock) {
    if (selectionMark) selectionMark.remove();
    selectionMark = landblock !== undefined
      ? L.rectangle([[landblock & 0xFF, landblock >> 8], [(landblock & 0xFF) + 1, (landblock >> 8) + 1]],
        { color: '#d50000', weight: 3, fill: false, interactive: false })
      : L.circleMarker(latlng, { radius: 10, color: '#d50000', weight: 3, fill: false, interactive: false });
    selectionMark.addTo(map);
  }

  function recordBlock(title, record) {
    const pre = element('pre', { text: JSON.stringify(record, null, 2) });
    return element('details', {}, [element('summary', { text: title }), pre]);
  }

  function showLandblock(d) {
    const id = landblockOf(d.id);
    selection = d.id.replace(/^0x/, '');
    mark(null, id);
    writeAddress();
    const skipped = d.skipped.length === 0 ? 'none'
      : element('ul', {}, d.skipped.map((s) => element('li', { text: s.kind + ' ' + s.id + ': ' + s.reason })));
    const buildings = d.buildings.length === 0 ? 'none'
      : element('ul', {}, d.buildings.map((b) => element('li', { text: b.model + ' at ' +
          fmt(b.footprint.min_x, 1) + '–' + fmt(b.footprint.max_x, 1) + ' × ' +
          fmt(b.footprint.min_y, 1) + '–' + fmt(b.footprint.max_y, 1) })));
    $('info').replaceChildren(
      element('h2', { text: 'Landblock ' + d.id }),
      facts([
        ['terrain', d.terrain ? 'yes' : 'no terrain record'],
        d.height ? ['heights', fmt(d.height.low, 1) + ' to ' + fmt(d.height.high, 1)] : null,
        ['placements', thousands(d.placements)],
        ['road cells', d.road_cells + ' of 64'],
        ['buildings', buildings],
        d.malformed_lines ? ['lines that are not placements', d.malformed_lines] : null,
        ['skipped records', skipped],
        d.drift !== undefined ? ['compared', d.drift + (d.drifted_placements ? ', ' + d.drifted_placements +
          ' placements differ' : '')] : null,
      ]),
      element('p', {}, [element('a', { class: 'jump', text: 'Zoom to it', onclick: () =>
        map.flyTo(centreOf(id), Math.max(map.getZoom(), 8)) })]));
  }

  function showPlacement(d) {
    const id = landblockOf(d.landblock);
    selection = d.line ? d.landblock.replace(/^0x/, '') + ':' + d.line : d.landblock.replace(/^0x/, '');
    mark(pointOf(id, d.x, d.y));
    writeAddress();
    const v = d.values;
    const parts = [
      element('h2', { text: d.line ? 'Placement ' + d.landblock + ':' + d.line : 'Placement only in the other bake' }),
      element('pre', { class: 'line', id: 'placement-line', text: d.text }),
      facts([
        ['landblock', d.landblock],
        ['line', d.line || '—'],
        ['position', 'x ' + v.x + ', y ' + v.y + ', z ' + v.z],
        ['heading', fmt(d.heading_degrees, 2) + '°'],
        ['scale', v.scale],
        ['source vertex', d.source_vertex.x + ', ' + d.source_vertex.y + ' (object ' + v.source_obj_idx + ' of its scene)'],
        ['scene', d.scene || 'none'],
        ['model', v.obj_id],
        d.building ? ['next to building', d.building.model + ', ' + fmt(d.building.distance, 1) + ' units away'] : null,
      ]),
    ];
    if (d.compared) {
      parts.push(element('h3', { text: d.compared.differs ? 'Differs from the other bake' : 'The same in the other bake' }));
      if (d.compared.differs) {
        parts.push(element('pre', { class: 'line here', id: 'line-here', text: 'this bake:  ' + d.text }));
        parts.push(element('pre', { class: 'line other', id: 'line-other', text: 'other bake: ' +
          (d.compared.other_text || '(no placement of this model, vertex and object)') }));
        if (d.compared.members && d.compared.members.length) {
          parts.push(element('table', { class: 'members' }, [
            element('tr', {}, [element('th', { text: 'member' }), element('th', { text: 'this bake' }),
              element('th', { text: 'other bake' })]),
            ...d.compared.members.map((m) => element('tr', {}, [element('td', { text: m.member }),
              element('td', { class: 'here', text: m.here }), element('td', { class: 'other', text: m.other })])),
          ]));
        }
      }
    }
    parts.push(recordBlock('Model record ' + v.obj_id, d.model));
    if (d.building) parts.push(recordBlock('Building model record ' + d.building.model, d.building.record));
    $('info').replaceChildren(...parts);
  }

  function show(d) {
    if (d.kind === 'placement') showPlacement(d); else showLandblock(d);
  }

  map.on('click', (e) => {
    const z = map.getZoom();
    const radius = z <= world.zoom.overview_max ? 0 : Math.min(1, 10 / Math.pow(2, z));
    const x = e.latlng.lng;
    const y = e.latlng.lat;
    if (x < 0 || y < 0 || x >= WORLD || y >= WORLD) return;
    getJson('/api/pick?x=' + x.toFixed(6) + '&y=' + y.toFixed(6) + '&r=' + radius.toFixed(6))
      .then(show).catch((error) => note(error.message));
  });

  function select(text) {
    const [lb, line] = text.split(':');
    const url = line ? '/api/placement/' + lb.replace(/^0x/i, '') + '/' + line : '/api/landblock/' + lb.replace(/^0x/i, '');
    return getJson(url).then((d) => { show(d); return d; });
  }

  // --- search ------------------------------------------------------------------------------

  $('search').addEventListener('submit', (event) => {
    event.preventDefault();
    const q = $('search-text').value.trim();
    if (!q) return;
    $('search-result').textContent = '';
    getJson('/api/search?q=' + encodeURIComponent(q)).then((d) => {
      if (d.kind === 'landblock') {
        map.setView(centreOf(landblockOf(d.id)), Math.max(map.getZoom(), 8));
        select(d.id);
      } else if (d.kind === 'placement') {
        map.setView(pointOf(landblockOf(d.landblock), d.x, d.y), Math.max(map.getZoom(), 10));
        show(d);
      } else {
        const found = d.holding === 0 ? 'no landblock' : thousands(d.holding) + ' landblocks';
        const searched = d.surveyed < d.total ? ' (of ' + thousands(d.surveyed) + ' surveyed so far)' : '';
        $('search-result').textContent = 'Model ' + d.id + ': placed in ' + found + searched + '.';
        if (d.first) {
          map.setView(pointOf(landblockOf(d.first.landblock), d.first.x, d.first.y), Math.max(map.getZoom(), 10));
          select(d.first.landblock + ':' + d.first.line);
        }
      }
    }).catch((error) => { $('search-result').textContent = error.message; });
  });

  // --- legend, scale bar, status -----------------------------------------------------------

  const Legend = L.Control.extend({
    options: { position: 'bottomright' },
    onAdd: function () { this.div = L.DomUtil.create('div', 'legend'); this.update(); return this.div; },
    update: function () {
      if (!this.div || !world) return;
      const rows = [];
      const swatch = (colour, label) => rows.push('<div><span class="swatch" style="background:' + colour +
        '"></span>' + label + '</div>');
      const overview = map.getZoom() <= world.zoom.overview_max;
      if (overview && baseName === 'density') {
        rows.push('<h4>Placements per landblock</h4>');
        world.density_scale.forEach((s, i) => swatch(s.colour, s.value + (i === world.density_scale.length - 1 ? ' or more' : '')));
      } else if (overview && baseName === 'height') {
        rows.push('<h4>Mean terrain height</h4>');
        world.height_scale.slice().reverse().forEach((s) => swatch(s.colour, fmt(s.value, 0)));
      } else if (overview) {
        rows.push('<h4>Drift: how far values moved</h4>');
        world.drift_scale.forEach((s) => swatch(s.colour, s.label));
      } else {
        rows.push('<h4>Terrain height</h4>');
        world.height_scale.slice().reverse().forEach((s) => swatch(s.colour, fmt(s.value, 0)));
        swatch(world.colours.road, 'road cell');
        swatch(world.colours.building, 'building footprint');
        swatch(world.colours.gfx, 'graphics object (0x01…)');
        swatch(world.colours.setup, 'setup model (0x02…)');
        if (world.compared) {
          swatch(world.colours.changed, 'outline: line differs');
          swatch(world.colours.other_bake, 'only in the other bake');
        }
      }
      swatch(world.colours.no_terrain, 'no terrain record');
      if (world.compared && !(overview && baseName === 'drift')) {
        rows.push('<h4>Drift markers</h4>');
        world.drift_scale.forEach((s) => swatch(s.colour, s.label));
      }
      this.div.innerHTML = rows.join('');
    },
  });

  const ScaleBar = L.Control.extend({
    options: { position: 'bottomleft' },
    onAdd: function () { this.div = L.DomUtil.create('div', 'scale-bar'); this.update(); return this.div; },
    update: function () {
      const pixelsPerUnit = Math.pow(2, map.getZoom()) / UNITS;
      let length = 1;
      for (const step of [1, 2, 5, 10, 20, 50, 100, 192, 384, 768, 1536, 3072, 6144, 12288, 24576]) {
        if (step * pixelsPerUnit <= 140) length = step;
      }
      const landblocks = length / UNITS;
      const label = length >= UNITS ? thousands(length) + ' units = ' + landblocks + (landblocks === 1 ? ' landblock' : ' landblocks')
        : length + (length === 1 ? ' unit' : ' units');
      this.div.innerHTML = '<span>' + label + '</span><div style="width:' + Math.round(length * pixelsPerUnit) + 'px"></div>';
    },
  });

  const Status = L.Control.extend({
    options: { position: 'bottomleft' },
    onAdd: function () {
      this.div = L.DomUtil.create('div', 'status');
      this.div.textContent = 'Point at the map for its landblock';
      return this.div;
    },
  });

  // --- drift -------------------------------------------------------------------------------

  function drawDriftMarkers() {
    driftMarkers.clearLayers();
    if (!drift) return;
    const detail = map.getZoom() >= 6;
    const bounds = map.getBounds().pad(0.2);
    for (const lb of drift.landblocks) {
      const id = landblockOf(lb.id);
      const centre = centreOf(id);
      if (!detail || lb.placements.length === 0) {
        if (!detail || bounds.contains(centre)) {
          L.circleMarker(centre, { radius: 6, color: '#ffffff', weight: 1.5, fillColor: lb.colour, fillOpacity: 0.95 })
            .on('click', () => select(lb.id)).addTo(driftMarkers);
        }
        continue;
      }
      for (const [x, y, , colour] of lb.placements) {
        const at = pointOf(id, x, y);
        if (!bounds.contains(at)) continue;
        L.circleMarker(at, { radius: 7, color: colour, weight: 3, fill: false, interactive: false }).addTo(driftMarkers);
      }
    }
  }

  function showDriftList() {
    $('drift').hidden = false;
    const done = drift.surveyed >= drift.total;
    $('drift-count').textContent = '(' + thousands(drift.drifted) + (done ? '' : ', surveyed ' +
      thousands(drift.surveyed) + ' of ' + thousands(drift.total)) + ')';
    $('drift-list').replaceChildren(...drift.landblocks.map((lb) => element('li', {
      'data-id': lb.id,
      onclick: () => { map.flyTo(centreOf(landblockOf(lb.id)), Math.max(map.getZoom(), 8)); select(lb.id); },
    }, [element('span', { class: 'swatch', style: 'background:' + lb.colour }), lb.id + ' ' + lb.drift])));
  }

  function pollDrift() {
    getJson('/api/drift').then((d) => {
      drift = d;
      showDriftList();
      drawDriftMarkers();
      if (d.surveyed < d.total) setTimeout(pollDrift, 1500);
    }).catch((error) => { $('drift-count').textContent = error.message; });
  }

  // --- start -------------------------------------------------------------------------------

  function start(w) {
    world = w;
    $('source').textContent = 'Placements: ' + w.bake + (w.diff ? '; compared with ' + w.diff : '') +
      '. Archives: ' + w.portal + ', ' + w.cell + '.';
    const tileLayer = (name) => L.tileLayer('/tiles/' + name + '/{z}/{x}/{y}.png?run=' + w.run, {
      tileSize: 256, minZoom: 0, maxZoom: 12, maxNativeZoom: w.zoom.max, noWrap: true,
      bounds: [[0, 0], [WORLD, WORLD]], keepBuffer: 1,
    });
    const bases = {};
    const layerOf = {};
    for (const name of w.compared ? ['density', 'height', 'drift'] : ['density', 'height']) {
      const layer = tileLayer(name);
      bases[LAYER_NAMES[name]] = layer;
      layerOf[L.stamp(layer)] = name;
    }
    const overlays = {};
    if (w.compared) overlays['Drift markers'] = driftMarkers;
    L.control.layers(bases, overlays, { collapsed: false }).addTo(map);
    const legend = new Legend().addTo(map);
    const scaleBar = new ScaleBar().addTo(map);
    const status = new Status().addTo(map);

    const address = readAddress();
    baseName = address.layer && bases[LAYER_NAMES[address.layer]] ? address.layer : (w.compared ? 'drift' : 'density');
    bases[LAYER_NAMES[baseName]].addTo(map);
    if (w.compared) driftMarkers.addTo(map);
    if (address.view) map.setView([address.view.y, address.view.x], address.view.z);
    else map.fitBounds([[0, 0], [WORLD, WORLD]]);

    map.on('baselayerchange', (e) => { baseName = layerOf[L.stamp(e.layer)]; legend.update(); writeAddress(); });
    map.on('moveend', () => { legend.update(); scaleBar.update(); writeAddress(); drawDriftMarkers(); });
    map.on('mousemove', (e) => {
      const x = e.latlng.lng;
      const y = e.latlng.lat;
      if (x < 0 || y < 0 || x >= WORLD || y >= WORLD) { status.div.textContent = 'outside the world'; return; }
      const id = (Math.floor(x) << 8) | Math.floor(y);
      status.div.textContent = hex4(id) + '  x ' + ((x - Math.floor(x)) * UNITS).toFixed(1) +
        '  y ' + ((y - Math.floor(y)) * UNITS).toFixed(1);
    });
    legend.update();
    scaleBar.update();
    if (address.selection) select(address.selection).catch((error) => note(error.message));
    if (w.compared) pollDrift();
    writeAddress();
    document.body.dataset.ready = 'true';
  }

  getJson('/api/world').then(start).catch((error) => note('The server did not answer: ' + error.message));
})();
