/* Session report pages of ob_report. The data comes from a script written beside the page
 * (window.obReport for a session page, window.obIndex for the index); everything is drawn
 * here with Apache ECharts. Long series are reduced to the lowest and highest value per screen
 * column before they are drawn, so no peak is lost; what is computed is never reduced. */
(function () {
  'use strict';

  var PALETTE = ['#1d4e89', '#c0392b', '#2a9d8f', '#e9a23b', '#7b4fa0', '#5d6d7e', '#8c564b', '#17becf',
                 '#bcbd22', '#e377c2', '#7f7f7f', '#9edae5'];
  var charts = [];
  var pendingCharts = 0;
  var building = true;       // charts may finish drawing while later ones are still being made

  function el(tag, attrs, text) {
    var node = document.createElement(tag);
    if (attrs) {
      Object.keys(attrs).forEach(function (k) { node.setAttribute(k, attrs[k]); });
    }
    if (text !== undefined && text !== null) node.textContent = String(text);
    return node;
  }

  function show(id) { document.getElementById(id).hidden = false; }

  // A figure rounded once, halves up, as the report's CSV files round it: the page is given
  // computed levels unrounded, so 45.849 reads 45.8 here and in the assessment alike.
  function fmt(v, digits) {
    if (v === null || v === undefined) return '';
    var scale = Math.pow(10, digits === undefined ? 1 : digits);
    return (Math.round(Number(v) * scale) / scale).toFixed(digits === undefined ? 1 : digits);
  }

  // A table with numbers right-aligned; the first textColumns columns (default 1) hold text.
  // A column with no value in any row is marked "empty" and left out of print.
  function table(headers, rows, rowClass, textColumns) {
    var texts = textColumns || 1;
    var empty = emptyColumns(headers.length, rows);
    var t = el('table', { 'class': 'grid' });
    var head = el('tr');
    headers.forEach(function (h, i) {
      var cls = (i < texts ? 'text' : '') + (empty[i] ? ' empty' : '');
      head.appendChild(el('th', cls.trim() ? { 'class': cls.trim() } : null, h));
    });
    t.appendChild(el('thead')).appendChild(head);
    var body = el('tbody');
    rows.forEach(function (r, n) {
      var tr = el('tr', rowClass ? { 'class': rowClass(n) } : null);
      r.forEach(function (c, i) {
        var cls = (i < texts ? 'text' : (c === '' ? 'none' : '')) + (empty[i] ? ' empty' : '');
        cls = cls.trim();
        tr.appendChild(el('td', cls ? { 'class': cls } : null, c === '' ? '–' : c));
      });
      body.appendChild(tr);
    });
    t.appendChild(body);
    return t;
  }

  // Per column: true where no row has a value ('' or a missing cell), and there is a row.
  function emptyColumns(count, rows) {
    var out = [];
    for (var i = 0; i < count; i++) {
      out.push(rows.length > 0 && rows.every(function (r) { return r[i] === '' || r[i] === undefined || r[i] === null; }));
    }
    return out;
  }

  // Sets the marker the browser test waits for once every chart has drawn and nothing is pending
  // (a zoom being applied, day files of a long series being loaded).
  var busy = 0;
  var historyZoom = null;    // the time history, which the other time charts follow
  function chartDrawn() {
    pendingCharts -= 1;
    maybeReady();
  }
  function maybeReady() {
    if (pendingCharts <= 0 && busy === 0 && !building) setReady();
  }
  function setReady() {
    if (document.getElementById('charts-drawn')) return;
    var marker = el('div', { id: 'charts-drawn', 'data-charts': String(charts.length), hidden: '' });
    marker.setAttribute('data-ms', String(Math.round(performance.now())));
    marker.textContent = charts.map(function (c) { return c.getDom().id; }).join(' ');
    document.body.appendChild(marker);
    document.documentElement.setAttribute('data-charts-drawn', String(charts.length));
  }

  // ---- Day files of long series ----
  // A long series comes as an overview in the page data and one script per day beside the page
  // (pages opened from file:// may load scripts, not fetch files). Each script calls obChunk.
  var chunkStore = {};
  var chunkWaiters = {};
  window.obChunk = function (dir, key, data) {
    chunkStore[dir + '/' + key] = data;
  };
  function loadChunk(dir, key, done) {
    var id = dir + '/' + key;
    if (chunkStore[id]) { done(); return; }
    if (chunkWaiters[id]) { chunkWaiters[id].push(done); return; }
    chunkWaiters[id] = [done];
    busy += 1;
    var script = document.createElement('script');
    function finish(ok) {
      if (!ok) chunkStore[id] = { t0: 0, t: [], v: [], failed: true };
      var waiters = chunkWaiters[id];
      delete chunkWaiters[id];
      waiters.forEach(function (f) { f(); });
      busy -= 1;
      maybeReady();
    }
    script.onload = function () { finish(!!chunkStore[id]); };
    script.onerror = function () { finish(false); };
    script.src = encodeURI(dir) + '/' + encodeURIComponent(key) + '.js';
    document.head.appendChild(script);
  }

  var DAY_MS = 86400000;
  var DETAIL_MS = 2.5 * DAY_MS;      // zoomed to this span or less, the day files are drawn

  // What a chart draws of a series between t0 and t1: {times (ms), values (width per time),
  // stepMs, starts (intervals only)}. Whole series give themselves; long ones their overview,
  // or the day files in view once they are loaded (redraw is called then).
  function seriesSource(s, name, width, seconds) {
    var stepMs = seconds * 1000;
    if (!s.days) {
      var whole = { times: absoluteTimes(s.t0, s.t), values: s.v, stepMs: stepMs };
      return { stepMs: stepMs, whole: true, get: function () { return whole; } };
    }
    var ov = s.overview, wMs = ov.w * 1000;
    var overview = { times: [], values: [], stepMs: width === 1 ? wMs / 2 : wMs, overview: true };
    for (var k = 0; k < ov.t.length; k++) {
      var te = (s.t0 + ov.t[k]) * 1000;
      if (width === 1) {
        // A column's lowest and highest value, a quarter column apart, so no peak is lost.
        overview.times.push(te - 0.75 * wMs, te - 0.25 * wMs);
        overview.values.push(ov.low[k], ov.high[k]);
      } else {
        overview.times.push(te);
        for (var b = 0; b < width; b++) overview.values.push(ov.high[k * width + b]);
      }
    }
    var cached = null, cachedKey = '';
    return {
      stepMs: stepMs, whole: false, first: overview.times[0], last: overview.times[overview.times.length - 1],
      get: function (t0, t1, redraw) {
        if (t0 === null || t1 - t0 > DETAIL_MS) return overview;
        var days = s.days.filter(function (day) {
          var d0 = Date.parse(day + 'T00:00:00Z');
          return d0 < t1 + stepMs && d0 + DAY_MS > t0 - stepMs;
        });
        var missing = days.filter(function (day) { return !chunkStore[s.chunks + '/' + name + '-' + day]; });
        if (missing.length) {
          var left = missing.length;
          missing.forEach(function (day) {
            loadChunk(s.chunks, name + '-' + day, function () { left -= 1; if (left === 0 && redraw) redraw(); });
          });
          return overview;
        }
        var key = days.join(',');
        if (key !== cachedKey) {
          var times = [], values = [];
          days.forEach(function (day) {
            var c = chunkStore[s.chunks + '/' + name + '-' + day];
            for (var i = 0; i < c.t.length; i++) times.push((c.t0 + c.t[i]) * 1000);
            for (var j = 0; j < c.v.length; j++) values.push(c.v[j]);
          });
          cached = { times: times, values: values, stepMs: stepMs };
          cachedKey = key;
        }
        return cached;
      }
    };
  }

  // Print mode ("#print", as ob_report -pdf opens the pages): charts sized to the paper, without
  // toolbars and sliders.
  var printMode = /(^#|&)print(&|$)/.test(location.hash);

  // How many lines a plain legend of these names takes across width pixels: each item is its
  // icon and the space after it (30 px), its text (at most about 7 px a character at 12 px) and
  // a 10 px gap, wrapped as ECharts
  // wraps them, whole items to the next line.
  var LEGEND_LINE_PX = 22;
  function legendRows(names, width) {
    var rows = names.length ? 1 : 0, used = 0;
    names.forEach(function (n) {
      var item = 30 + 7 * String(n).length + 10;
      if (used > 0 && used + item > width) { rows += 1; used = 0; }
      used += item;
    });
    return rows;
  }

  // A legend is never paged: it wraps, and the plot starts below its last line, so the legend
  // never covers the axis name or the data. grid.top as given is the room for one line.
  function fitLegend(option, width) {
    if (!option.legend || !option.grid) return;
    option.legend.type = 'plain';
    var names = [];
    (option.series || []).forEach(function (x) { if (x.name && names.indexOf(x.name) < 0) names.push(x.name); });
    if (option.legendTop === undefined) option.legendTop = option.grid.top;
    var across = width - (option.legend.left || 0) - (option.legend.right || 0);
    option.grid.top = option.legendTop + LEGEND_LINE_PX * Math.max(0, legendRows(names, across) - 1);
  }

  function makeChart(id, option) {
    var dom = document.getElementById(id);
    var legendTop = option.grid ? option.grid.top : 0;
    fitLegend(option, printMode ? 700 : dom.clientWidth || 1000);
    delete option.legendTop;
    if (printMode) {
      option.toolbox = { show: false };
      if (option.dataZoom) {
        option.dataZoom = option.dataZoom.filter(function (z) { return z.type !== 'slider'; });
        if (option.grid) option.grid.bottom = 28;
      }
      if (option.visualMap) option.visualMap.calculable = false;
    }
    var chart = echarts.init(dom, null, { renderer: 'canvas' });
    chart.legendTop = legendTop;
    charts.push(chart);
    pendingCharts += 1;
    var done = false;
    chart.on('finished', function () {
      if (!done) {
        done = true;
        chartDrawn();
      }
    });
    option.animation = false;
    option.useUTC = true;      // the times are the logger's clock, shown as they are in the files
    chart.setOption(option);
    return chart;
  }

  var toolbox = {
    right: 8,
    feature: {
      dataZoom: { yAxisIndex: 'none', title: { zoom: 'Zoom on a time range', back: 'Undo zoom' } },
      restore: { title: 'Whole session' },
      saveAsImage: { title: 'Save as image', pixelRatio: 2 }
    }
  };

  // ---- Reducing long series to what a screen column can show ----

  // Series as columns: times (ms) and values; src.stepMs is the nominal spacing in ms; with
  // src.starts each value holds from its start to its time (a statistics row over the span its
  // records cover). Returns [time, value] points between t0 and t1 with at most two points
  // (lowest and highest) per column of width (t1 - t0) / columns, and null points where the
  // data has a gap.
  function reduceSeries(src, t0, t1, columns) {
    var times = src.times, values = src.values, starts = src.starts, stepMs = src.stepMs;
    var out = [];
    var n = times.length;
    if (n === 0) return out;
    var lo = 0, hi = n;
    while (lo < hi) { var mid = (lo + hi) >> 1; if (times[mid] < t0) lo = mid + 1; else hi = mid; }
    var first = Math.max(0, lo - 1);
    lo = first; hi = n;
    while (lo < hi) { var m2 = (lo + hi) >> 1; if (times[m2] <= t1) lo = m2 + 1; else hi = m2; }
    var last = Math.min(n - 1, lo);
    var width = (t1 - t0) / Math.max(1, columns);
    function gapBefore(i) {
      return i > first && (starts ? starts[i] > times[i - 1] : times[i] - times[i - 1] > stepMs * 1.5);
    }
    var i;
    if (width <= stepMs * 2 || last - first < columns * 2) {
      for (i = first; i <= last; i++) {
        if (gapBefore(i)) out.push([times[i - 1] + (starts ? 0 : stepMs / 2), null]);
        if (starts) {
          // A statistics row holds its value over the span its records cover.
          if (values[i] !== null && (i === first || gapBefore(i) || values[i - 1] === null || values[i - 1] !== values[i]))
            out.push([starts[i], values[i]]);
        }
        out.push([times[i], values[i]]);
      }
      return out;
    }
    var bucket = -1, minI = -1, maxI = -1;
    function flush() {
      if (minI < 0) return;
      if (minI === maxI) out.push([times[minI], values[minI]]);
      else if (minI < maxI) { out.push([times[minI], values[minI]]); out.push([times[maxI], values[maxI]]); }
      else { out.push([times[maxI], values[maxI]]); out.push([times[minI], values[minI]]); }
      minI = maxI = -1;
    }
    for (i = first; i <= last; i++) {
      var b = Math.floor((times[i] - t0) / width);
      var gap = gapBefore(i);
      if (b !== bucket || gap) {
        flush();
        if (gap) out.push([times[i - 1] + (starts ? 0 : stepMs / 2), null]);
        bucket = b;
      }
      var v = values[i];
      if (v === null) {
        flush();
        out.push([times[i], null]);
        continue;
      }
      if (minI < 0 || v < values[minI]) minI = i;
      if (maxI < 0 || v > values[maxI]) maxI = i;
    }
    flush();
    return out;
  }

  // A line's points split at spans [from, to] (ms, sorted): dashed holds the points from a
  // span's start to its end, solid the rest with the points strictly inside a span emptied, so
  // both meet at the span's edges and each draws only its own stretches.
  function splitBySpans(points, spans) {
    if (!spans.length) return { solid: points, dashed: [] };
    var solid = new Array(points.length), dashed = new Array(points.length);
    var k = 0;
    for (var i = 0; i < points.length; i++) {
      var t = points[i][0];
      while (k < spans.length && spans[k][1] < t) k++;
      var within = k < spans.length && spans[k][0] <= t;               // from <= t <= to
      var inside = within && spans[k][0] < t && t < spans[k][1];
      solid[i] = inside ? [t, null] : points[i];
      dashed[i] = within ? points[i] : [t, null];
    }
    return { solid: solid, dashed: dashed };
  }

  function absoluteTimes(t0, offsets) {
    var out = new Array(offsets.length);
    for (var i = 0; i < offsets.length; i++) out[i] = (t0 + offsets[i]) * 1000;
    return out;
  }

  // A chart whose line series are reduced anew for the visible time range at every zoom. Each
  // line has a source (seriesSource, or whole columns). Returns the chart; chart.zoomTo(t0, t1)
  // zooms it, and chart.lastDrawn tells how many points each line drew.
  function zoomableLines(id, lines, extra, onZoom) {
    var tMin = Infinity, tMax = -Infinity;
    lines.forEach(function (l) {
      var src = l.source.get(null, null);
      if (src.times.length) {
        tMin = Math.min(tMin, src.starts ? src.starts[0] : src.times[0] - l.source.stepMs);
        tMax = Math.max(tMax, src.times[src.times.length - 1]);
      }
    });
    var dom = document.getElementById(id);
    function columns() { return Math.max(200, Math.round(dom.clientWidth || 1000)); }
    var chart = null;
    var view = [tMin, tMax];
    function seriesFor(t0, t1) {
      var drawn = {};
      var series = [];
      lines.forEach(function (l) {
        var data = reduceSeries(l.source.get(t0, t1, redraw), t0, t1, columns());
        drawn[l.name] = data.length;
        if (l.dashedSpans) {
          var parts = splitBySpans(data, l.dashedSpans);
          series.push({ id: l.name, data: parts.solid }, { id: l.name + ' dashed', data: parts.dashed });
        } else {
          series.push({ id: l.name, data: data });
        }
      });
      if (chart) chart.lastDrawn = drawn;
      return series;
    }
    // Day files that were loading have come: the current view again, at full resolution.
    function redraw() {
      if (!chart) return;
      chart.setOption({ series: seriesFor(view[0], view[1]) });
      if (onZoom) onZoom(view[0], view[1]);
    }
    var option = extra(tMin, tMax);
    option.series = [];
    lines.forEach(function (l, i) {
      var line = {
        id: l.name, name: l.name, type: 'line', showSymbol: false, connectNulls: false,
        lineStyle: { width: l.width || 1.3 }, color: l.color || PALETTE[i % PALETTE.length],
        z: l.z || 2, emphasis: { disabled: true }, data: reduceSeries(l.source.get(tMin, tMax, null), tMin, tMax, columns())
      };
      if (!l.dashedSpans) { option.series.push(line); return; }
      // The same line through its spans of doubtful values, dashed; one legend name for both.
      var parts = splitBySpans(line.data, l.dashedSpans);
      line.data = parts.solid;
      option.series.push(line, Object.assign({}, line, { id: l.name + ' dashed', data: parts.dashed,
        lineStyle: { width: Math.max(1, l.width || 1.3), type: [4, 3] } }));
    });
    option.series = option.series.concat(option.extraSeries || []);
    delete option.extraSeries;
    chart = makeChart(id, option);
    var timer = null;
    chart.on('datazoom', function () {
      if (timer) clearTimeout(timer); else busy += 1;
      timer = setTimeout(function () {
        timer = null;
        var dz = chart.getOption().dataZoom[0];
        var t0 = dz.startValue !== undefined ? dz.startValue : tMin + (tMax - tMin) * dz.start / 100;
        var t1 = dz.endValue !== undefined ? dz.endValue : tMin + (tMax - tMin) * dz.end / 100;
        view = [t0, t1];
        chart.setOption({ series: seriesFor(t0, t1) });
        if (onZoom) onZoom(t0, t1);
        busy -= 1;
        maybeReady();
      }, 60);
    });
    chart.zoomTo = function (t0, t1) {
      chart.dispatchAction({ type: 'dataZoom', dataZoomIndex: 0, startValue: t0, endValue: t1 });
    };
    chart.span = [tMin, tMax];
    return chart;
  }

  function timeAxis(tMin, tMax) {
    return {
      type: 'time', min: tMin, max: tMax,
      axisLabel: {
        hideOverlap: true, color: '#52606d',
        formatter: { year: '{yyyy}', month: '{yyyy}-{MM}', day: '{ee} {MM}-{dd}', hour: '{HH}:{mm}',
                     minute: '{HH}:{mm}', second: '{HH}:{mm}:{ss}', millisecond: '{HH}:{mm}:{ss}', none: '{HH}:{mm}:{ss}' }
      },
      splitLine: { show: true, lineStyle: { color: '#eef2f6' } }
    };
  }

  // Limits of a level axis over the values drawn (numbers, nulls skipped): the lowest rounded
  // down and the highest rounded up to 10 dB, widened to at least minSpanDb in 10 dB steps on
  // both sides, so a steady sound is not drawn as cliffs and
  // nothing drawn lies outside. Null when there is no value.
  function axisLimits(values, minSpanDb) {
    var lo = Infinity, hi = -Infinity;
    for (var i = 0; i < values.length; i++) {
      var v = values[i];
      if (v === null || v === undefined || !isFinite(v)) continue;
      if (v < lo) lo = v;
      if (v > hi) hi = v;
    }
    if (lo > hi) return null;
    var min = Math.floor(lo / 10 + 1e-9) * 10, max = Math.ceil(hi / 10 - 1e-9) * 10;
    var lacking = Math.ceil(((minSpanDb || 0) - (max - min)) / 10 - 1e-9);
    if (lacking > 0) {
      // An odd step goes to the side the values lie nearer, so they sit near the middle.
      var nearBottom = lo - min < max - hi;
      var below = nearBottom ? Math.ceil(lacking / 2) : Math.floor(lacking / 2);
      min -= 10 * below;
      max += 10 * (lacking - below);
    }
    return { min: min, max: max };
  }
  var MIN_SPAN_DB = 20;

  // A level axis whose limits follow the values drawn (see axisLimits).
  function levelAxis(name) {
    function limits(v) { return axisLimits([v.min, v.max], MIN_SPAN_DB) || { min: 0, max: 100 }; }
    return {
      type: 'value', name: name, nameGap: 12,
      min: function (v) { return limits(v).min; }, max: function (v) { return limits(v).max; },
      nameTextStyle: { color: '#52606d', align: 'left' },
      axisLabel: { color: '#52606d' }, splitLine: { lineStyle: { color: '#eef2f6' } }
    };
  }

  function timeZoom() {
    return [
      { type: 'inside', xAxisIndex: 0, filterMode: 'none' },
      { type: 'slider', xAxisIndex: 0, filterMode: 'none', height: 22, bottom: 8, labelFormatter: null }
    ];
  }

  function levelTooltip() {
    return {
      trigger: 'axis',
      axisPointer: { type: 'line', snap: false },
      valueFormatter: function (v) { return v === null || v === undefined ? '–' : fmt(v, 1) + ' dB'; }
    };
  }

  // "Day", "Evening", "Night", or the composite row named after the periods it combines: "Lden", "Ldn".
  function periodLabel(p) {
    if (p.composite) return 'L' + p.period;
    return p.period.charAt(0).toUpperCase() + p.period.slice(1);
  }

  // ---- Session page ----

  function sessionPage(d) {
    var w = d.weighting || '';
    var sub = [];
    if (d.start) sub.push(d.start + ' to ' + d.stop);
    if (d.serial) sub.push('logger ' + d.serial);
    document.getElementById('subheading').textContent = sub.join(' · ');
    if (d.resultSets && d.resultSets.length > 1) {
      var chooser = el('div', { 'class': 'sets' }, 'Result sets: ');
      d.resultSets.forEach(function (r, k) {
        if (k) chooser.appendChild(document.createTextNode(' · '));
        chooser.appendChild(r.label === d.resultSet ? el('strong', null, r.label) : el('a', { href: r.page }, r.label));
      });
      document.getElementById('subheading').appendChild(chooser);
    }

    // Problems first: a consultant must see at once what could not be read.
    var problems = (d.problems || []).concat(d.notes || []);
    if (problems.length) {
      var box = document.getElementById('problems');
      box.appendChild(el('h2', null, d.problems.length ? 'Not everything could be read' : 'Notes'));
      var ul = el('ul');
      problems.forEach(function (p) { ul.appendChild(el('li', null, p)); });
      box.appendChild(ul);
      box.hidden = false;
    }

    var info = document.getElementById('info');
    [['Title', d.title], ['Session', d.name], ['Serial number', d.serial], ['Start', d.start], ['Stop', d.stop],
     ['Frequency weighting', w ? w + '-weighted' : ''], ['Time weighting', d.timeWeighting],
     ['Statistics interval', d.intervalMinutes ? d.intervalMinutes + ' min' : ''],
     ['Leq series', d.leq ? d.leq.seconds + ' s' : 'none'],
     ['Bands', d.spectrum ? d.spectrum.bands.length + ' (' + d.spectrum.weighting + '-weighted, ' +
       d.spectrum.timeWeighting + ')' : 'none'],
     ['Filtered channel', d.filtered ? d.filtered.name : 'none']].forEach(function (r) {
      if (r[1] === undefined || r[1] === null || r[1] === '') return;
      var tr = el('tr');
      tr.appendChild(el('td', null, r[0]));
      tr.appendChild(el('td', null, r[1]));
      info.appendChild(tr);
    });

    // Band files that were read whole are counted on one line; every other file has its own.
    var files = el('ul');
    var goodBands = (d.files || []).filter(function (f) { return f.what === 'band statistics' && !f.problem; });
    (d.files || []).forEach(function (f) {
      if (goodBands.length > 1 && goodBands.indexOf(f) > 0) return;
      var li = el('li', f.problem ? { 'class': 'bad' } : null);
      if (goodBands.length > 1 && f === goodBands[0]) {
        var last = goodBands[goodBands.length - 1];
        li.appendChild(el('span', null, goodBands.length + ' band statistics files, ' + f.name + ' … ' + last.name + ' '));
        li.appendChild(el('span', { 'class': 'count' }, '(' + f.rows + ' rows each)'));
      } else {
        li.appendChild(el('span', null, f.name + ' '));
        li.appendChild(el('span', { 'class': 'count' }, '(' + f.what + (f.rows !== undefined ? ', ' + f.rows + ' rows' : '') + ')'));
      }
      if (f.problem) li.appendChild(el('div', null, (f.partial ? 'Read in part: ' : 'Could not be read: ') + f.problem));
      files.appendChild(li);
    });
    document.getElementById('files').appendChild(files);

    var spectrogram = d.spectrogram ? spectrogramChart(d.spectrogram) : null;
    if (d.general || d.leq) historyChart(d, spectrogram);
    if (d.periods && d.periods.length) periodsTable(d, document.getElementById('periods'));
    if (d.assessment) assessmentSection(d);
    if (d.spectrum) {
      var measured = 0;
      (d.hourly || []).forEach(function (h) { measured += 60 * (h.minutes || 0); });
      d.spectrum.name = spectrumName(d.spectrum.seconds, measured);
      if (d.spectrum.name !== 'Session Leq') {
        // Audio for part of the session only. The result files do not say why: a triggered
        // session records only when triggered, and audio files can be missing or unusable.
        var card = document.getElementById('spectrum-card');
        card.insertBefore(el('p', { 'class': 'hint', id: 'triggered-note' },
          'Audio covers ' + Math.round(d.spectrum.seconds) + ' s of the ' + Math.round(measured / 60) +
          ' min measured (a triggered session records only when triggered; audio may also be missing): ' +
          'the spectrum and spectrogram hold only that audio, so their band levels are those of the ' +
          'recorded sound, not of the whole session.'), document.getElementById('chart-spectrum'));
      }
      spectrumChartRef = spectrumChart(d.spectrum);
    }
    if (d.events) eventsSection(d);
    if (d.filtered) filteredChart(d.filtered);
    if (d.hourly && d.hourly.length) hourlyTable(d);
    if (d.quality) qualityNotes(d);
    if (spectrogram) spectrogram.draw(null, null);
    // "#from=2026-03-05T14:00:00&to=2026-03-05T14:10:00" opens the page zoomed to that span.
    var m = /from=([0-9T:-]+)&to=([0-9T:-]+)/.exec(location.hash);
    if (m && historyZoom) historyZoom.zoomTo(Date.parse(m[1] + 'Z'), Date.parse(m[2] + 'Z'));
    building = false;
    maybeReady();
  }

  // The general rows that cover something, as columns: ends and starts of the spans their
  // records cover (ms) and the values of each level column.
  function generalRows(g) {
    var keep = [];
    for (var i = 0; i < g.t.length; i++) if (g.from[i] !== null) keep.push(i);
    var ends = keep.map(function (i) { return (g.t0 + g.to[i]) * 1000; });
    var starts = keep.map(function (i) { return (g.t0 + g.from[i]) * 1000; });
    return {
      ends: ends, starts: starts, index: keep,
      column: function (c) { return keep.map(function (i) { return g.values[c][i]; }); }
    };
  }

  // The level lines of the time history: the general rows' columns and the Leq series.
  function historyLines(d, w, rows, legendSelected) {
    var lines = [];
    var g = d.general;
    if (g) {
      var step = g.intervalSeconds * 1000;
      g.columns.forEach(function (name, c) {
        var shown = name === 'Leq' || name === 'Lmax' || name === 'L10' || name === 'L90' || name === 'Lmin';
        var label = name === 'Leq' ? 'L' + w + 'eq' : name;
        legendSelected[label] = shown;
        var colors = { Leq: '#1d4e89', Lmax: '#c0392b', L10: '#e9a23b', L90: '#2a9d8f', Lmin: '#7b8794' };
        var src = { times: rows.ends, starts: rows.starts, values: rows.column(c), stepMs: step };
        lines.push({
          name: label, source: { stepMs: step, whole: true, get: function () { return src; } },
          color: colors[name] || PALETTE[(c + 4) % PALETTE.length], width: name === 'Leq' ? 2.2 : 1.3, z: name === 'Leq' ? 4 : 2
        });
      });
    }
    var leqLabel = null;
    if (d.leq) {
      leqLabel = 'L' + (d.leq.weighting || w) + 'eq,' + d.leq.seconds + 's';
      legendSelected[leqLabel] = true;
      var errorMs = (d.leq.errorSpans || []).map(function (x) { return [x[0] * 1000, x[1] * 1000]; });
      lines.push({ name: leqLabel, source: seriesSource(d.leq, 'leq', 1, d.leq.seconds), color: '#90a4c0', width: 0.8, z: 1,
                   dashedSpans: errorMs });
    }
    return { lines: lines, leqLabel: leqLabel };
  }

  // The data-quality marks: rows with error records or gaps, rows with the gap marker, audio over
  // the overload threshold.
  function qualityMarks(d, rows, legendSelected) {
    var g = d.general;
    var fmtTime = function (ms) { return echarts.time.format(ms, '{yyyy}-{MM}-{dd} {HH}:{mm}', true); };
    // Flags: what each one counts is named in the legend and the tooltip.
    var marks = [];
    var top = null;
    if (g) {
      var lmaxIndex = g.columns.indexOf('Lmax');
      top = lmaxIndex >= 0 ? g.values[lmaxIndex] : g.values[0];
      var rowTime = function (i) { return (g.t0 + (g.to[i] !== null ? g.to[i] : g.t[i])) * 1000; };
      if (g.overload.length) {
        marks.push({
          name: 'Error records or gaps', type: 'scatter', symbol: 'triangle', symbolSize: 9, color: '#b44d12', z: 6,
          data: g.overload.map(function (i) { return [rowTime(i), top[i]]; }),
          tooltip: { trigger: 'item', formatter: function (p) { return 'Error records or a gap in the interval ending ' + fmtTime(p.value[0]); } }
        });
        legendSelected['Error records or gaps'] = true;
      }
      if (g.errors.length) {
        marks.push({
          name: 'Gap in the records', type: 'scatter', symbol: 'diamond', symbolSize: 8, color: '#6b2fa0', z: 6,
          data: g.errors.map(function (i) { return [rowTime(i), top[i]]; }),
          tooltip: { trigger: 'item', formatter: function (p) { return 'The records of the interval ending ' + fmtTime(p.value[0]) + ' have a gap'; } }
        });
        legendSelected['Gap in the records'] = true;
      }
    }
    var clipped = d.quality && d.quality.clipped ? d.quality.clipped : [];
    if (clipped.length) {
      // Marked at the highest level drawn around them: the row's Lmax, else the top of the axis.
      var clipY = function (t) {
        if (!rows) return null;
        for (var k = 0; k < rows.ends.length; k++)
          if (rows.starts[k] <= t && t <= rows.ends[k]) return top[rows.index[k]];
        return null;
      };
      marks.push({
        name: 'Audio over the overload threshold', type: 'scatter', symbol: 'pin', symbolSize: 18, color: '#d00000', z: 7,
        data: clipped.map(function (c) { var t = c.t * 1000; return [t, clipY(t), c.seconds, c.from, c.to]; }),
        tooltip: { trigger: 'item', formatter: function (p) { return p.value[2] + ' s of audio over the overload threshold, ' + p.value[3] + ' – ' + p.value[4].slice(11); } }
      });
      legendSelected['Audio over the overload threshold'] = true;
    }
    // Gaps in the records, shaded: nothing was measured there, whatever a line drawn across them
    // might suggest.
    var gaps = d.quality && d.quality.gaps ? d.quality.gaps : [];
    if (gaps.length) {
      marks.push({
        name: 'No records (gap)', type: 'line', data: [], color: '#7b8794',
        markArea: { silent: true, itemStyle: { color: 'rgba(82,96,109,0.10)' },
          data: gaps.map(function (x) { return [{ xAxis: x.fromT * 1000 }, { xAxis: x.toT * 1000 }]; }), label: { show: false } }
      });
      legendSelected['No records (gap)'] = true;
    }
    // Stretches of error records in the Leq series, shaded, the series drawn dashed through them.
    var errorSpans = d.leq && d.leq.errorSpans ? d.leq.errorSpans : [];
    if (errorSpans.length) {
      marks.push({
        name: 'Error records (dashed line)', type: 'line', data: [], color: '#b44d12',
        markArea: { silent: true, itemStyle: { color: 'rgba(180,77,18,0.13)' },
          data: errorSpans.map(function (x) { return [{ xAxis: x[0] * 1000 }, { xAxis: x[1] * 1000 }]; }), label: { show: false } }
      });
      legendSelected['Error records (dashed line)'] = true;
    }
    return marks;
  }

  // The noise events at their LAmax, and the spans left out of the assessment.
  function eventMarks(d, legendSelected) {
    var marks = [];
    var ev = d.events ? d.events.list : [];
    if (ev.length) {
      // Each event at its LAmax, its height the LAmax; events left out are grey.
      marks.push({
        name: 'Noise events', type: 'scatter', symbol: 'rect', symbolSize: 10, z: 8, color: '#e4572e',
        data: ev.map(function (e) {
          return { value: [e.lamaxT * 1000, e.lamax, e.n], itemStyle: { color: e.excluded ? '#9aa5b1' : '#e4572e', borderColor: '#fff', borderWidth: 1 } };
        }),
        tooltip: { trigger: 'item', formatter: function (p) {
          var e = eventByNumber(d, p.value[2]);
          return 'Event ' + e.n + ' at ' + e.start + '<br>LAmax ' + fmt(e.lamax) + ' dB, LAeq ' + fmt(e.laeq) + ' dB, ' + fmt(e.duration) + ' s' +
            (e.excluded ? '<br>left out' : '') + '<br>click: zoom to the event';
        } }
      });
      legendSelected['Noise events'] = true;
    }
    // Spans left out of the assessment: the exclusion file's and the excluded events'.
    var left = [];
    if (d.exclusions) d.exclusions.spans.forEach(function (x) { left.push([x.fromT * 1000, x.toT * 1000, x.reason]); });
    ev.forEach(function (e) { if (e.excluded) left.push([e.startT * 1000, e.endT * 1000, 'event ' + e.n]); });
    if (left.length) {
      marks.push({
        name: 'Left out', type: 'line', data: [], color: '#9aa5b1',
        markArea: { silent: true, itemStyle: { color: 'rgba(120,130,145,0.22)' },
          data: left.map(function (x) { return [{ xAxis: x[0], name: x[2] }, { xAxis: x[1] }]; }),
          label: { show: false } }
      });
      legendSelected['Left out'] = true;
    }
    return marks;
  }

  function historyChart(d, spectrogram) {
    show('history-card');
    var w = d.weighting || (d.leq && d.leq.weighting) || '';
    var legendSelected = {};
    var rows = d.general ? generalRows(d.general) : null;
    var drawn = historyLines(d, w, rows, legendSelected);
    var lines = drawn.lines, leqLabel = drawn.leqLabel;
    var marks = qualityMarks(d, rows, legendSelected).concat(eventMarks(d, legendSelected));
    var chart = zoomableLines('chart-history', lines, function (tMin, tMax) {
      return {
        color: PALETTE,
        legend: { top: 0, left: 0, right: 120, selected: legendSelected },
        grid: { left: 56, right: 24, top: 44, bottom: 64 },
        tooltip: levelTooltip(),
        toolbox: toolbox,
        dataZoom: timeZoom(),
        xAxis: timeAxis(tMin, tMax),
        yAxis: levelAxis('dB' + (w ? '(' + w + ')' : '')),
        extraSeries: marks
      };
    }, function (t0, t1) {
      if (spectrogram) spectrogram.draw(t0, t1);
      var root = document.documentElement;
      root.setAttribute('data-zoom', Math.round(t0) + '/' + Math.round(t1));
      if (leqLabel && chart.lastDrawn) root.setAttribute('data-leq-points', String(chart.lastDrawn[leqLabel]));
    });
    historyZoom = chart;
    chart.on('click', function (p) {
      if (p.seriesName === 'Noise events') selectEvent(d, p.value[2]);
    });
  }

  // The height of a scroll box for a table (a header of headPx, rows of rowPx) that shows whole
  // rows within maxPx; null when every row fits.
  function boxHeight(headPx, rowPx, rows, maxPx) {
    if (headPx + rows * rowPx <= maxPx || rowPx <= 0) return null;
    return headPx + Math.max(1, Math.floor((maxPx - headPx) / rowPx)) * rowPx;
  }

  // The scroll position of a box of viewPx (its sticky header headPx high) that shows a row at
  // rowTop..rowTop + rowPx of its content, moving as little as it can from scrollTop.
  function scrollToShow(rowTop, rowPx, scrollTop, viewPx, headPx) {
    if (rowTop - headPx < scrollTop) return Math.max(0, rowTop - headPx);
    if (rowTop + rowPx > scrollTop + viewPx) return rowTop + rowPx - viewPx;
    return scrollTop;
  }

  function eventByNumber(d, n) {
    var list = d.events.list;
    for (var i = 0; i < list.length; i++) if (list[i].n === n) return list[i];
    return null;
  }

  // An event chosen in the table or on the chart: the time charts zoom to it with 30 s either
  // side, its row is marked, and its spectrum is drawn beside the session's.
  function selectEvent(d, n) {
    var e = eventByNumber(d, n);
    if (!e) return;
    if (historyZoom) historyZoom.zoomTo((e.startT - 30) * 1000, (e.endT + 30) * 1000);
    Array.prototype.forEach.call(document.querySelectorAll('#events-table tbody tr'), function (tr) {
      var chosen = Number(tr.getAttribute('data-event')) === n;
      tr.classList.toggle('chosen', chosen);
      // Its row scrolled into view inside the table's box (the page itself stays where it is).
      var box = chosen ? tr.closest('.scroll') : null;
      if (box) {
        var head = box.querySelector('thead');
        var top = tr.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop;
        box.scrollTop = scrollToShow(top, tr.offsetHeight, box.scrollTop, box.clientHeight, head ? head.offsetHeight : 0);
      }
    });
    document.documentElement.setAttribute('data-event', String(n));
    eventSpectrum(d, e);
  }

  var spectrumChartRef = null;
  function eventSpectrum(d, e) {
    var sp = d.events.spectra;
    if (!sp) return;
    var levels = sp.levels[String(e.n)];
    var base = d.spectrum;
    if (!spectrumChartRef) spectrumChartRef = spectrumChart(base || { bands: sp.bands, leq: sp.bands.map(function () { return null; }), lmax: sp.bands.map(function () { return null; }), weighting: d.weighting || '' });
    var bands = base ? base.bands : sp.bands;
    var data = bands.map(function (b) {
      var k = sp.bands.indexOf(b);
      return levels && k >= 0 ? levels[k] : null;
    });
    spectrumChartRef.showBeside('Event Leq', data);
    var title = document.getElementById('spectrum-heading');
    if (title) title.textContent = 'Spectrum: the session and event ' + e.n + (levels ? '' : ' (no spectrum: no audio covers it)');
  }

  // The events: counts above levels per day and period, the loudest of each night, what is left
  // out, and the table of events.
  var player = null;
  function eventsSection(d) {
    var E = d.events;
    show('events-card');
    var target = document.getElementById('events');
    var hint = E.relative
      ? 'Events were found ' + fmt(E.threshold) + ' dB above the background (the hour\'s L90): the counts hold only events that rose that far above it.'
      : 'Events were found above ' + fmt(E.threshold) + ' dB: counts at lower levels are not made (the quieter events were never looked for).';
    target.appendChild(el('p', { 'class': 'hint' }, hint + ' An event counts in the period that holds its LAmax; events left out are not counted.'));
    if (E.above.rows.length) {
      var rows = E.above.rows.map(function (r) {
        return [r.day, r.period].concat(r.counts.map(function (c) { return c === null ? 'not counted' : String(c); }));
      });
      var div = el('div', { 'class': 'scroll short' });
      div.appendChild(table(['Assessment day', 'Period'].concat(E.above.levels.map(function (l) { return 'LAmax > ' + l + ' dB'; })), rows, null, 2));
      target.appendChild(el('h3', null, 'Events above levels'));
      target.appendChild(div);
      // The box holds whole rows: it ends on a row's lower edge, never through a row.
      var first = div.querySelector('tbody tr'), thead = div.querySelector('thead');
      if (first && thead) {
        var h = boxHeight(thead.offsetHeight, first.offsetHeight, rows.length, 260);
        if (h !== null) div.style.maxHeight = h + 'px';
      }
    }
    if (E.nights.length) {
      target.appendChild(el('h3', null, 'Loudest event of each night'));
      target.appendChild(table(['Night of', 'LAmax, dB', 'At'], E.nights.map(function (x) {
        return [x.day, fmt(x.lamax), x.at ? x.at.slice(11) : ''];
      }), null, 1));
    }
    if (d.exclusions) leftOutList(d, target);
    eventsTable(d, target);
  }

  // What is left out of the assessment: the exclusion file's spans, the intervals the weather
  // readings left out (each with its file and lines) and the events marked to be left out.
  function leftOutList(d, target) {
    target.appendChild(el('h3', null, 'Left out of the assessment'));
    var ul = el('ul', { 'class': 'left-out' });
    d.exclusions.spans.forEach(function (x) {
      ul.appendChild(el('li', null, x.from + ' – ' + x.to + ': ' + (x.reason || 'no reason given') + ' (' +
        (x.file ? x.source : (d.exclusions.file || '') + ' ' + x.source) + ')'));
    });
    (d.events ? d.events.list : []).forEach(function (e) { if (e.excluded) ul.appendChild(el('li', null, 'Event ' + e.n + ' at ' + e.start + ' (' + fmt(e.duration) + ' s)')); });
    if (!ul.children.length) ul.appendChild(el('li', null, 'nothing'));
    target.appendChild(ul);
  }

  // The table of events, sortable, with a player for each clip.
  function eventsTable(d, target) {
    var E = d.events;
    target.appendChild(el('h3', null, E.list.length + ' noise event' + (E.list.length === 1 ? '' : 's')));
    target.appendChild(el('p', { 'class': 'hint screen-only' }, 'Click a row (or an event on the time history) to zoom to it and see its spectrum; click a column heading to sort.'));
    var cols = [['#', 'n', 0], ['Date and time', 'start', -1], ['Duration, s', 'duration', 1], ['LAeq, dB', 'laeq', 1],
                ['LAE, dB', 'lae', 1], ['LAmax, dB', 'lamax', 1], ['LCmax, dB', 'lcmax', 1], ['Flags', 'flags', -1], ['Clip', 'clip', -2]];
    var t = el('table', { 'class': 'grid events', id: 'events-table' });
    var head = el('tr');
    var body = el('tbody');
    var order = { key: 'n', dir: 1 };
    player = player || el('audio', { id: 'event-audio', preload: 'none' });
    target.appendChild(player);
    var root = document.documentElement;
    player.addEventListener('ended', function () { root.setAttribute('data-audio', 'ended'); stopAll(); });
    player.addEventListener('error', function () { root.setAttribute('data-audio', 'error'); stopAll(); });
    player.addEventListener('playing', function () { root.setAttribute('data-audio', 'playing'); });
    function stopAll() {
      Array.prototype.forEach.call(body.querySelectorAll('button.play'), function (b) { b.textContent = '▶'; b.classList.remove('on'); });
    }
    function clipUrl(e) {
      return E.clipDir.split('/').map(encodeURIComponent).join('/') + '/' + encodeURIComponent(e.clip);
    }
    function fill() {
      body.textContent = '';
      var list = E.list.slice().sort(function (a, b) {
        var x = a[order.key], y = b[order.key];
        if (order.key === 'start') { x = a.startT; y = b.startT; }
        if (x === y) return a.n - b.n;
        if (x === null) return 1;
        if (y === null) return -1;
        return (x < y ? -1 : 1) * order.dir;
      });
      list.forEach(function (e) {
        var tr = el('tr', { 'data-event': String(e.n), 'class': e.excluded ? 'excluded' : '' });
        cols.forEach(function (c) {
          var v = e[c[1]];
          if (c[2] === -2) {
            var td = el('td', { 'class': 'text clip' });
            if (e.clip) {
              var b = el('button', { 'class': 'play', type: 'button', title: 'Play ' + e.clip }, '▶');
              b.addEventListener('click', function (ev2) {
                ev2.stopPropagation();
                var playing = b.classList.contains('on');
                player.pause();
                stopAll();
                if (playing) return;
                player.src = clipUrl(e);
                root.setAttribute('data-audio', 'loading');
                b.textContent = '■';
                b.classList.add('on');
                var p = player.play();
                if (p && p.catch) p.catch(function () { root.setAttribute('data-audio', 'error'); stopAll(); });
              });
              td.appendChild(b);
            } else {
              td.textContent = '–';
            }
            tr.appendChild(td);
            return;
          }
          var text = c[2] >= 0 ? (c[2] === 0 ? String(v) : fmt(v, 1)) : (c[1] === 'flags' ? (v || '') + (e.excluded ? (v ? ' ' : '') + 'left out' : '') : v);
          tr.appendChild(el('td', c[2] < 0 ? { 'class': 'text' } : null, text));
        });
        tr.addEventListener('click', function () { selectEvent(d, e.n); });
        body.appendChild(tr);
      });
      if (root.getAttribute('data-event')) {
        var chosen = body.querySelector('tr[data-event="' + root.getAttribute('data-event') + '"]');
        if (chosen) chosen.classList.add('chosen');
      }
    }
    cols.forEach(function (c) {
      var th = el('th', c[2] === -2 ? { 'class': 'text clip' } : c[2] < 0 ? { 'class': 'text sort' } : { 'class': 'sort' }, c[0]);
      if (c[2] !== -2) {
        th.addEventListener('click', function () {
          order = { key: c[1], dir: order.key === c[1] ? -order.dir : (c[2] > 0 ? -1 : 1) };
          Array.prototype.forEach.call(head.children, function (h) { h.removeAttribute('data-sorted'); });
          th.setAttribute('data-sorted', order.dir > 0 ? 'up' : 'down');
          fill();
        });
      }
      head.appendChild(th);
    });
    t.appendChild(el('thead')).appendChild(head);
    t.appendChild(body);
    fill();
    var wrap = el('div', { 'class': 'scroll' });
    wrap.appendChild(t);
    target.appendChild(wrap);
  }

  function periodsTable(d, target) {
    show('periods-card');
    var w = d.weighting || '';
    var s = d.settings;
    var pad = function (h) { return (h < 10 ? '0' : '') + h + ':00'; };
    document.getElementById('periods-heading').textContent = 'Day, evening and night levels, dB(' + w + ')';
    var left = !!d.exclusions;
    var rows = d.periods.map(function (p) {
      var r = [p.day, periodLabel(p),
              p.start.slice(5) + ' – ' + p.end.slice(5), fmt(p.leq, 1),
              p.measured + ' of ' + p.length + ' min',
              p.length ? (100 * p.measured / p.length).toFixed(0) + ' %' : ''];
      if (left) r.push(fmt(p.leqKept, 1), fmt(p.excludedMin, 1) + ' min');
      return r;
    });
    target.appendChild(el('p', { 'class': 'hint' },
      'Periods: day from ' + pad(s.dayStart) + ' (' + s.hours[0] + ' h), evening from ' + pad(s.eveningStart) +
      ' (' + s.hours[1] + ' h), night from ' + pad(s.nightStart) + ' (' + s.hours[2] + ' h); Lden penalties ' +
      s.penalties.join(', ') + ' dB. A night belongs to the day on which it began. Lden is given only when every period holds data; nothing is extrapolated. ' +
      coverageText(d)));
    var div = el('div', { 'class': 'scroll' });
    if (left) target.appendChild(el('p', { 'class': 'hint' },
      'Each level is given twice: measured, and without what was left out (' + (d.events ? 'the spans and events listed with the events' : 'the spans listed below') + '), ' +
      (d.coverage && d.coverage.resolution === 1 ? 'left out exactly, to the second, from ' + d.coverage.source + '.'
        : 'left out from ' + (d.coverage ? d.coverage.source : 'the statistics rows') +
          ' by their share of time: a value partly left out keeps its level over the rest (a span is widened to whole seconds).')));
    var periodTable = table(['Assessment day', 'Period', 'From – to', 'L' + w + 'eq, dB', 'Measured', 'Coverage']
      .concat(left ? ['Without excluded, dB', 'Left out'] : []), rows,
      function (n) { return d.periods[n].composite ? 'den' : ''; }, 3);
    periodTable.classList.add('periods');
    div.appendChild(periodTable);
    target.appendChild(div);
    if (left && !d.events) leftOutList(d, target);
  }

  // The modal class of a histogram of 1 dB classes (counts[i] of class low + i): the class held by
  // the most values, a tie going to the lower class; null without values.
  function modalClass(low, counts) {
    var best = 0, mode = null;
    (counts || []).forEach(function (n, i) { if (n > best) { best = n; mode = low + i; } });
    return mode;
  }

  // LAr = LAeq + Kt + KI from the figures as printed (0.1 dB) and LAr less the background; null
  // where a figure is missing.
  function ratingLevel(leq, kt, ki, background) {
    var ok = function (v) { return v !== null && v !== undefined; };
    var tenth = function (v) { return Math.round(v * 10) / 10; };
    var lar = ok(leq) && ok(kt) && ok(ki) ? tenth(tenth(leq) + tenth(kt) + tenth(ki)) : null;
    return { lar: lar, minusBackground: lar !== null && ok(background) ? tenth(lar - background) : null };
  }

  // The L90 classes of a period as small bars, the modal class marked.
  function classBars(row) {
    var box = el('span', { 'class': 'classes', title: (row.counts || []).map(function (n, i) {
      return (row.low + i) + ' dB: ' + n; }).join(', ') });
    var top = Math.max.apply(null, (row.counts || []).concat([1]));
    var mode = modalClass(row.low, row.counts);
    (row.counts || []).forEach(function (n, i) {
      box.appendChild(el('i', { 'class': row.low + i === mode ? 'mode' : '', style: 'height:' + Math.max(1, Math.round(14 * n / top)) + 'px' }));
    });
    return box;
  }

  // The index of the band (names as "31.5Hz", "1.25kHz") nearest a frequency on a log scale; -1
  // without bands or frequency.
  function bandOfFrequency(bands, hz) {
    var best = -1, distance = Infinity;
    (bands || []).forEach(function (b, i) {
      var m = /^([0-9.]+)(k?)Hz$/.exec(b);
      if (!m || !(hz > 0)) return;
      var d = Math.abs(Math.log(parseFloat(m[1]) * (m[2] ? 1000 : 1) / hz));
      if (d < distance) { distance = d; best = i; }
    });
    return best;
  }

  // The spectrum of the interval of a period's largest Kt beside the session's, its tone's band marked.
  function toneSpectrum(d, r) {
    var sp = d.spectrum;
    var interval = sp && (sp.intervals || []).filter(function (x) { return x.end === r.ktT[1]; })[0];
    if (!interval || !spectrumChartRef) return;
    var band = bandOfFrequency(sp.bands, r.ktTone);
    spectrumChartRef.showBeside('Interval Leq', interval.levels, band >= 0 ? band : undefined);
    var title = document.getElementById('spectrum-heading');
    if (title) title.textContent = 'Spectrum: the session and the interval ' + r.ktAt +
      (band >= 0 ? ', its tone at ' + fmt(r.ktTone, 0) + ' Hz in the ' + sp.bands[band] + ' band (marked)' : ', no tone stands out');
  }

  // The interval of a period's largest KI in the time history: its 1 s levels from the Leq series
  // (shown if the reader had hidden them), the impulse's onset marked, and a note of what is drawn.
  function impulseLevels(d, r) {
    if (!historyZoom) return;
    historyZoom.zoomTo(r.kiT[0] * 1000, r.kiT[1] * 1000);
    var leq = d.leq ? 'L' + (d.leq.weighting || d.weighting || '') + 'eq,' + d.leq.seconds + 's' : null;
    if (leq) historyZoom.dispatchAction({ type: 'legendSelect', name: leq });
    historyZoom.setOption({ series: [{ id: 'impulse', name: 'Impulse onset (KI)', type: 'line', data: [], color: '#6b2fa0',
      markLine: { symbol: 'none', silent: true, lineStyle: { color: '#6b2fa0', type: 'dashed', width: 1.5 },
                  label: { formatter: 'KI ' + fmt(r.ki, 1) + ' dB', color: '#6b2fa0' },
                  data: r.kiOnsetT !== undefined ? [{ xAxis: r.kiOnsetT * 1000 }] : [] } }] });
    var what = !d.leq ? 'there is no Leq series for this session (ob_cmd -leq 1 writes one), so only the interval\'s statistics (Leq, Lmax, L10, L90) are drawn'
      : d.leq.seconds === 1 ? 'its 1 s levels (' + leq + ') are drawn'
      : 'there is no 1 s series: its ' + d.leq.seconds + ' s levels (' + leq + ') are drawn, coarser than the impulse';
    var note = document.getElementById('ki-note');
    if (!note) {
      note = el('p', { id: 'ki-note', 'class': 'hint screen-only' });
      document.getElementById('history-card').insertBefore(note, document.getElementById('chart-history'));
    }
    note.textContent = 'The interval ' + r.kiAt + ' of KI ' + fmt(r.ki, 1) + ' dB: ' + what +
      (r.kiOnset ? '; its most prominent onset at ' + r.kiOnset + ' is marked.' : '; the rating file gives no onset time.');
  }

  // "03-05 23:15-23:30" of "2026-03-05 23:15-23:30".
  function shortInterval(text) { return text ? text.slice(5) : ''; }

  // The assessment per day and period: background, LAeq, the largest Kt and KI and the rating level.
  function assessmentSection(d) {
    var a = d.assessment;
    show('assessment-card');
    var target = document.getElementById('assessment');
    var minutes = a.intervalMinutes;
    var length = minutes === 60 ? '1-hour' : minutes + '-minute';
    var hint = el('p', { 'class': 'hint' },
      'Background LA90: the most frequent L90 of the period\'s ' + length + ' intervals in 1 dB classes (a tie goes to the lower class), ' +
      'drawn beside it. The standards ask for 15-minute values at night and 1-hour values by day; these results have ' + length + ' values. ' +
      'LAr = LAeq + Kt + KI with the largest Kt and KI of the period\'s intervals. An interval that a left-out span reaches into counts for nothing here.');
    if (a.rating) hint.appendChild(el('span', { 'class': 'screen-only' }, ' Click a Kt or KI figure to zoom the time history to its interval ' +
      '(a Kt figure also draws that interval\'s spectrum with its tone marked, a KI figure its 1 s levels with the impulse marked).'));
    target.appendChild(hint);
    if (!a.hasL90) target.appendChild(el('p', { 'class': 'warn', id: 'assessment-no-l90' },
      'The general statistics file has no L90 column, so there is no background: run ob_cmd with L90 among its percentiles.'));
    if (!a.rating) target.appendChild(el('p', { 'class': 'warn', id: 'assessment-no-rating' },
      'No rating file (' + d.name + '_RATING.csv): Kt, KI and LAr are left empty. Run ob_cmd with -rating to write it, then ob_report again.'));
    if (a.rating && !a.rows.some(function (r) { return r.kt !== null; })) target.appendChild(el('p', { 'class': 'warn', id: 'assessment-no-rows' },
      'The rating file holds no interval of these periods: ob_cmd rates only intervals with audio.'));
    var rows = a.rows.map(function (r) {
      var f = ratingLevel(r.leq, r.kt, r.ki, r.background);
      // The classes' cell holds their range until the bars replace it (an empty cell would mark the column empty).
      var range = r.counts && r.counts.length ? r.low + '–' + (r.low + r.counts.length - 1) : '';
      return [r.day, r.period, fmt(r.leq, 1), fmt(r.background, 0), r.intervals ? r.intervals + ' × ' + minutes + ' min' : '0', range,
              fmt(r.kt, 1), shortInterval(r.ktAt), fmt(r.ki, 1), shortInterval(r.kiAt), fmt(f.lar, 1), fmt(f.minusBackground, 1)];
    });
    var headers = ['Assessment day', 'Period', 'LAeq, dB', 'Background LA90, dB', 'Intervals', 'L90 classes', 'Kt, dB', 'Kt at',
                   'KI, dB', 'KI at', 'LAr, dB', 'LAr − background, dB'];
    var t = table(headers, rows, null, 2);
    t.classList.add('periods', 'assessment');
    var trs = t.querySelectorAll('tbody tr');
    a.rows.forEach(function (r, i) {
      var cell = trs[i].children[5];
      cell.textContent = '';
      if (r.counts && r.counts.length) cell.appendChild(classBars(r));
      [[6, r.ktT], [8, r.kiT]].forEach(function (c) {
        if (!c[1] || !historyZoom) return;
        var td = trs[i].children[c[0]];
        td.classList.add('link');
        td.addEventListener('click', function () {
          if (c[1] === r.kiT) impulseLevels(d, r);
          else historyZoom.zoomTo(c[1][0] * 1000, c[1][1] * 1000);
          if (c[1] === r.ktT) toneSpectrum(d, r);
          document.getElementById('history-card').scrollIntoView();
        });
      });
    });
    var div = el('div', { 'class': 'scroll' });
    div.appendChild(t);
    target.appendChild(div);
  }

  // Every session's assessment rows on the survey page.
  function surveyAssessment(sessions) {
    show('assessment-card');
    var rows = [], shown = [];
    sessions.forEach(function (s) {
      ((s.assessment && s.assessment.rows) || []).forEach(function (r) {
        if (r.leq === null && !r.intervals) return;
        var f = ratingLevel(r.leq, r.kt, r.ki, r.background);
        shown.push(r);
        rows.push([s.name, r.day, r.period, fmt(r.leq, 1), fmt(r.background, 0), String(r.intervals), fmt(r.kt, 1), fmt(r.ki, 1),
                   fmt(f.lar, 1), fmt(f.minusBackground, 1)]);
      });
    });
    var t = table(['Session', 'Assessment day', 'Period', 'LAeq, dB', 'Background LA90, dB', 'Intervals', 'Kt, dB', 'KI, dB',
                   'LAr, dB', 'LAr − background, dB'], rows, null, 3);
    t.classList.add('periods');
    // The L90 classes beside each background, as on the session pages.
    var trs = t.querySelectorAll('tbody tr');
    shown.forEach(function (r, i) { if (r.counts && r.counts.length) trs[i].children[4].appendChild(classBars(r)); });
    var div = el('div', { 'class': 'scroll' });
    div.appendChild(t);
    document.getElementById('assessment').appendChild(div);
  }

  // The spectrum's level axis: every band drawn, however far below the sound (A-weighted low
  // bands read far below zero), the bars rising from the axis floor. The chart library starts
  // bars at zero, so the chart holds each level's height above the floor, and the axis and the
  // tooltip add the floor back.
  function spectrumAxis(weighting, lists) {
    var lim = axisLimits([].concat.apply([], lists), MIN_SPAN_DB) || { min: 0, max: 100 };
    // Labels every 10 dB, every 20 dB on a tall axis, on round levels.
    var step = lim.max - lim.min > 60 ? 20 : 10;
    var floor = Math.floor(lim.min / step) * step, top = Math.ceil(lim.max / step) * step;
    return Object.assign(levelAxis('dB(' + weighting + ')'), {
      min: 0, max: top - floor, interval: step, floor: floor,
      axisLabel: { color: '#52606d', formatter: function (v) { return String(v + floor); } }
    });
  }
  function aboveFloor(values, floor) {
    return values.map(function (v) { return v === null || v === undefined ? null : v - floor; });
  }

  // The name of the session's spectrum: its bands are the Leq of the audio, which in a
  // triggered session covers only the recordings (less than 98 % of the time measured).
  function spectrumName(audioSeconds, measuredSeconds) {
    if (!audioSeconds || !measuredSeconds || audioSeconds >= 0.98 * measuredSeconds) return 'Session Leq';
    return 'Leq of the recorded audio (' + Math.round(audioSeconds) + ' s)';
  }

  function spectrumChart(s) {
    show('spectrum-card');
    var axis = spectrumAxis(s.weighting, [s.leq, s.lmax]);
    var chart = makeChart('chart-spectrum', {
      legend: { top: 0, left: 0 },
      grid: { left: 56, right: 24, top: 40, bottom: 56 },
      tooltip: { trigger: 'axis', valueFormatter: function (v) { return v === null || v === undefined ? '–' : Number(v + chart.floor).toFixed(1) + ' dB'; } },
      toolbox: { right: 8, feature: { saveAsImage: { title: 'Save as image', pixelRatio: 2 } } },
      xAxis: { type: 'category', data: s.bands, name: 'Hz', axisLabel: { rotate: 60, color: '#52606d', interval: 0, fontSize: 10 } },
      yAxis: axis,
      series: [
        { id: 'leq', name: s.name || 'Session Leq', type: 'bar', data: aboveFloor(s.leq, axis.floor), color: '#1d4e89', barCategoryGap: '25%' },
        { id: 'lmax', name: 'Highest Lmax', type: 'line', data: aboveFloor(s.lmax, axis.floor), color: '#c0392b', symbol: 'circle', symbolSize: 5 }
      ]
    });
    chart.floor = axis.floor;
    // Another spectrum beside the session's (an event's): the axis again over all three.
    // marked: the index of a band drawn in a colour of its own (the band of a tone), or undefined.
    chart.showBeside = function (name, levels, marked) {
      var a = spectrumAxis(s.weighting, [s.leq, s.lmax, levels]);
      chart.floor = a.floor;
      var beside = aboveFloor(levels, a.floor).map(function (v, i) {
        return i === marked ? { value: v, itemStyle: { color: '#7b4fa0' } } : v;
      });
      chart.setOption({ yAxis: a, series: [{ id: 'leq', data: aboveFloor(s.leq, a.floor) }, { id: 'lmax', data: aboveFloor(s.lmax, a.floor) },
        { id: 'event', name: name, type: 'bar', data: beside, color: '#e4572e', barCategoryGap: '25%' }] });
    };
    return chart;
  }

  // Round durations (ms) for spectrogram columns and time labels.
  var ROUND_MS = [1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400,
                  172800, 604800].map(function (x) { return x * 1000; });
  function roundAtLeast(ms) {
    for (var i = 0; i < ROUND_MS.length; i++) if (ROUND_MS[i] >= ms) return ROUND_MS[i];
    return ROUND_MS[ROUND_MS.length - 1];
  }

  // The spectrogram's cells over t0..t1 from a series of values (src: times, values, stepMs):
  // columns of a round duration (at least two pixels of plotWidth, at most 480, aligned on the
  // clock), each holding per band the highest Leq of the values inside it, so a short loud event
  // stays visible at any zoom. The colour scale spans the levels drawn, from the 5th percentile of
  // the cells (at most 60 dB below the highest, at least 10 dB span) to the highest.
  function spectrogramGrid(src, bands, t0, t1, plotWidth) {
    var times = src.times, values = src.values, srcStep = src.stepMs;
    var width = roundAtLeast(Math.max(srcStep, (t1 - t0) / Math.min(480, plotWidth / 2)));
    var c0 = Math.floor(t0 / width) * width;
    var cols = Math.max(1, Math.ceil((t1 - c0) / width));
    var labels = new Array(cols);
    for (var c = 0; c < cols; c++) labels[c] = c0 + c * width;
    var cells = [];
    var colMax = new Array(bands);
    var current = -1, i, b;
    var histogram = {}, count = 0, highest = -Infinity;
    function flush() {
      if (current < 0) return;
      for (b = 0; b < bands; b++) {
        var v = colMax[b];
        if (v === null) continue;
        cells.push([current, b, v]);
        var bin = Math.floor(v);
        histogram[bin] = (histogram[bin] || 0) + 1;
        count++;
        if (v > highest) highest = v;
      }
    }
    // A value stands for the Leq length before its time: it falls in the column of its start.
    var lo = 0, hi = times.length;
    while (lo < hi) { var mid = (lo + hi) >> 1; if (times[mid] <= c0) lo = mid + 1; else hi = mid; }
    for (i = lo; i < times.length && times[i] - srcStep < t1; i++) {
      var col = Math.floor((times[i] - srcStep - c0) / width + 1e-9);
      if (col < 0) col = 0;
      if (col >= cols) break;
      if (col !== current) {
        flush();
        current = col;
        for (b = 0; b < bands; b++) colMax[b] = null;
      }
      for (b = 0; b < bands; b++) {
        var x = values[i * bands + b];
        if (x !== null && (colMax[b] === null || x > colMax[b])) colMax[b] = x;
      }
    }
    flush();
    var bins = Object.keys(histogram).map(Number).sort(function (p, q) { return p - q; });
    var low = 0, seen = 0;
    for (var j = 0; j < bins.length; j++) {
      seen += histogram[bins[j]];
      if (seen >= 0.05 * count) { low = bins[j]; break; }
    }
    // At most 60 dB from the highest: bands far below the sound would otherwise take the scale.
    var high = count ? Math.ceil(highest) : 100;
    low = Math.max(low, high - 60);
    if (high - low < 10) low = high - 10;
    // Labels every round step of at least 90 pixels.
    var labelMs = Math.max(width, roundAtLeast((cols * width) / Math.max(1, plotWidth / 90)));
    return { labels: labels, cells: cells, width: width, low: low, high: high, labelMs: labelMs, overview: !!src.overview };
  }

  function timeLabel(ms, withSeconds) {
    return echarts.time.format(ms, withSeconds ? '{MM}-{dd} {HH}:{mm}:{ss}' : '{MM}-{dd} {HH}:{mm}', true);
  }
  function axisLabel(ms, labelMs) {
    if (labelMs >= DAY_MS || ms % DAY_MS === 0) return echarts.time.format(ms, '{MM}-{dd}', true);
    return echarts.time.format(ms, labelMs < 60000 ? '{HH}:{mm}:{ss}' : '{HH}:{mm}', true);
  }

  function spectrogramChart(s) {
    show('spectrogram-card');
    var bands = s.bands.length;
    var source = seriesSource(s, 'spectrogram', bands, s.seconds);
    var stepMs = s.seconds * 1000;
    var dom = document.getElementById('chart-spectrogram');
    var chart = null;
    var whole = source.get(null, null);
    var span = [whole.times[0] - whole.stepMs, whole.times[whole.times.length - 1]];
    var view = null;
    function build(t0, t1) {
      var src = source.get(t0, t1, function () { if (view) draw(view[0], view[1]); });
      return spectrogramGrid(src, bands, t0, t1, Math.max(100, (dom.clientWidth || 600) - 90));
    }
    function option(grid) {
      return {
        tooltip: {
          position: 'top',
          formatter: function (p) {
            var start = grid.labels[p.value[0]];
            var what = grid.width > stepMs ? 'highest ' + s.seconds + ' s Leq' : 'Leq';
            return s.bands[p.value[1]] + ', ' + timeLabel(start, true) + ' – ' + timeLabel(start + grid.width, true) +
              '<br>' + what + ' ' + Number(p.value[2]).toFixed(1) + ' dB(' + s.weighting + ')';
          }
        },
        grid: { left: 64, right: 24, top: 30, bottom: 78 },
        toolbox: { right: 8, top: 0, feature: { saveAsImage: { title: 'Save as image', pixelRatio: 2 } } },
        xAxis: {
          type: 'category', data: grid.labels,
          axisTick: { interval: function (i, v) { return Number(v) % grid.labelMs === 0; } },
          axisLabel: {
            color: '#52606d', interval: function (i, v) { return Number(v) % grid.labelMs === 0; },
            formatter: function (v) { return axisLabel(Number(v), grid.labelMs); }
          },
          splitArea: { show: false }
        },
        yAxis: { type: 'category', data: s.bands, name: 'Hz', axisLabel: { color: '#52606d', fontSize: 10 } },
        visualMap: {
          min: grid.low, max: grid.high, calculable: false, orient: 'horizontal', left: 'center',
          bottom: 0, itemHeight: 160, itemWidth: 12, text: [grid.high + ' dB(' + s.weighting + ')', String(grid.low)],
          inRange: { color: ['#0d0887', '#5302a3', '#8b0aa5', '#b83289', '#db5c68', '#f48849', '#febd2a', '#f0f921'] }
        },
        series: [{ type: 'heatmap', data: grid.cells, progressive: 0, emphasis: { disabled: true } }]
      };
    }
    function draw(t0, t1) {
      if (t0 === null) { t0 = span[0]; t1 = span[1]; }
      view = [t0, t1];
      var grid = build(t0, t1);
      var root = document.documentElement;
      root.setAttribute('data-spectrogram-scale', grid.low + '/' + grid.high);
      root.setAttribute('data-spectrogram-column-s', String(grid.width / 1000));
      if (!chart) chart = makeChart('chart-spectrogram', option(grid));
      else chart.setOption(option(grid), { replaceMerge: ['series'] });
    }
    return { draw: draw };
  }

  function filteredChart(f) {
    show('filtered-card');
    document.getElementById('filtered-heading').textContent = 'Filtered channel: ' + f.name;
    var times = absoluteTimes(f.t0, f.t);
    var step = f.intervalSeconds * 1000;
    var starts = times.map(function (t) { return t - step; });
    function rowsOf(values) {
      var src = { times: times, starts: starts, values: values, stepMs: step };
      return { stepMs: step, whole: true, get: function () { return src; } };
    }
    zoomableLines('chart-filtered', [
      { name: 'Leq', source: rowsOf(f.leq), color: '#1d4e89', width: 2 },
      { name: 'Lmax', source: rowsOf(f.lmax), color: '#c0392b' }
    ], function (tMin, tMax) {
      return {
        legend: { top: 0, left: 0 },
        grid: { left: 56, right: 24, top: 40, bottom: 64 },
        tooltip: levelTooltip(),
        toolbox: toolbox,
        dataZoom: timeZoom(),
        xAxis: timeAxis(tMin, tMax),
        yAxis: levelAxis('dB')
      };
    }, null);
  }

  // "from the 1 s Leq series, to the second" and the like.
  function coverageText(d) {
    if (!d.coverage) return '';
    var r = d.coverage.resolution;
    return 'Measured time from ' + d.coverage.source + ', to ' + (r === 1 ? 'the second' : r < 60 ? r + ' s' : r / 60 + ' min') + '.';
  }

  function hourlyTable(d) {
    show('hourly-card');
    var w = d.weighting || '';
    var rows = d.hourly.map(function (h) {
      var l90 = h.l90Low === null ? '' : (h.l90Low === h.l90High ? fmt(h.l90Low) : fmt(h.l90Low) + ' – ' + fmt(h.l90High));
      return [h.hour, fmt(h.leq, 1), fmt(h.lmax), l90, Number.isInteger(h.minutes) ? String(h.minutes) : fmt(h.minutes, 1)];
    });
    var target = document.getElementById('hourly');
    target.appendChild(el('p', { 'class': 'hint' }, 'Leq and ' + coverageText(d).charAt(0).toLowerCase() + coverageText(d).slice(1) +
      ' Lmax and L90 from the statistics rows that reach into the hour.'));
    target.appendChild(table(['Hour from', 'L' + w + 'eq', 'L' + w + 'max', 'L' + w + '90 (lowest – highest)', 'Minutes'], rows));
  }

  function qualityNotes(d) {
    show('quality-card');
    var q = d.quality;
    var dl = el('dl', { 'class': 'quality' });
    function item(title, text, cls) {
      dl.appendChild(el('dt', null, title));
      dl.appendChild(el('dd', cls ? { 'class': cls } : null, text));
    }
    function list(times, total) {
      var n = total === undefined ? times.length : total;
      var shown = times.slice(0, 12).join(', ');
      return n > 12 ? shown + ' and ' + (n - 12) + ' more' : shown;
    }
    function spans(items, total, text) {
      return items.slice(0, 12).map(text).join('; ') + (total > 12 ? ' and ' + (total - 12) + ' more' : '');
    }
    function duration(sec) {
      if (sec < 60) return sec + ' s';
      var m = Math.floor(sec / 60), r = sec % 60;
      return m < 120 ? m + ' min' + (r ? ' ' + r + ' s' : '') : Math.floor(m / 60) + ' h ' + (m % 60) + ' min';
    }
    if (q.overload) {
      item('Intervals with error records or gaps (the Overload column of the statistics rows)',
           q.overload.length ? q.overload.length + ': ' + list(q.overload) : 'none', q.overload.length ? 'warn' : 'ok');
      item('Intervals whose records have a gap', q.errors.length ? q.errors.length + ': ' + list(q.errors) : 'none',
           q.errors.length ? 'warn' : 'ok');
    }
    if (q.gaps) {
      item('Gaps in the records (' + (d.coverage ? d.coverage.source : 'statistics rows') + ')', q.gapCount ?
           q.gapCount + ': ' + spans(q.gaps, q.gapCount, function (g) { return g.from + ' – ' + g.to.slice(11) + ' (' + duration(g.seconds) + ')'; }) :
           'none', q.gapCount ? 'warn' : 'ok');
    }
    if (q.clipped) {
      item('Seconds of audio over the overload threshold (band Leq series)', q.clippedSeconds ?
           q.clippedSeconds + ' s in ' + q.clippedSpans + ' stretch' + (q.clippedSpans === 1 ? '' : 'es') + ': ' +
           spans(q.clipped, q.clippedSpans, function (c) { return c.from + ' – ' + c.to.slice(11) + ' (' + c.seconds + ' s)'; }) :
           'none', q.clippedSeconds ? 'warn' : 'ok');
    }
    if (q.lowestBattery) item('Lowest battery value', fmt(q.lowestBattery.value) + ' at ' + q.lowestBattery.at);
    document.getElementById('quality').appendChild(dl);
  }

  // ---- Index page ----

  // Sessions with several result sets (runs at different statistics intervals) appear once,
  // with a link to each set; the first, finest set stands for the session.
  function sessionGroups(sessions) {
    var groups = [], byName = {};
    sessions.forEach(function (s) {
      if (!(s.name in byName)) { byName[s.name] = groups.length; groups.push({ name: s.name, sets: [] }); }
      groups[byName[s.name]].sets.push(s);
    });
    return groups;
  }

  function sessionStatus(s) {
    if (s.resultsEnd) return s.resultsEnd;
    return s.problems ? s.problems + ' problem' + (s.problems === 1 ? '' : 's') + ' reading files' : 'all files read';
  }

  function indexPage(x) {
    var groups = sessionGroups(x.sessions);
    document.getElementById('subheading').textContent =
      groups.length + ' session' + (groups.length === 1 ? '' : 's') + ' in ' + x.directory;
    var rows = groups.map(function (g) {
      var s = g.sets[0];
      return [s.name, s.title || '', s.start || '', s.stop || '',
              s.weighting ? s.weighting + ' / ' + (s.timeWeighting || '') : '',
              g.sets.map(function (r) { return r.intervalMinutes ? r.intervalMinutes + ' min' : ''; }).join(', '),
              g.sets.map(sessionStatus).join('; ')];
    });
    var t = table(['Session', 'Title', 'Start', 'Stop', 'Weighting', 'Interval', 'Files'], rows, null, 5);
    var trs = t.querySelectorAll('tbody tr');
    groups.forEach(function (g, i) {
      var cell = trs[i].firstChild;
      cell.textContent = '';
      cell.appendChild(el('a', { href: g.sets[0].page }, g.name));
      if (g.sets.length > 1) {
        var iv = trs[i].children[5];
        iv.textContent = '';
        g.sets.forEach(function (r, k) {
          if (k) iv.appendChild(document.createTextNode(' · '));
          iv.appendChild(el('a', { href: r.page, title: r.resultSet || '' }, r.intervalMinutes + ' min'));
        });
      }
      if (g.sets.some(function (r) { return r.problems || r.resultsEnd; })) trs[i].lastChild.className = 'warn';
    });
    document.getElementById('sessions').appendChild(t);
    var shown = groups.map(function (g) { return g.sets[0]; });
    if (shown.some(function (x2) { return x2.series; })) surveyChart(shown);
    if (shown.some(function (x2) { return x2.periods && x2.periods.length; })) {
      surveyDays(shown);
      surveySummary(shown);
    }
    if (shown.some(function (x2) { return x2.assessment; })) surveyAssessment(shown);
    building = false;
    maybeReady();
  }

  // The finest broadband series of a session as the survey draws it.
  function surveySource(series) {
    var src;
    if (series.kind === 'leq') {
      var ov = series.overview, wMs = ov.w * 1000;
      src = { times: [], values: [], stepMs: wMs / 2 };
      for (var k = 0; k < ov.t.length; k++) {
        var te = (series.t0 + ov.t[k]) * 1000;
        src.times.push(te - 0.75 * wMs, te - 0.25 * wMs);
        src.values.push(ov.low[k], ov.high[k]);
      }
    } else {
      var keep = [];
      for (var i = 0; i < series.from.length; i++) if (series.from[i] !== null) keep.push(i);
      src = {
        times: keep.map(function (j) { return (series.t0 + series.to[j]) * 1000; }),
        starts: keep.map(function (j) { return (series.t0 + series.from[j]) * 1000; }),
        values: keep.map(function (j) { return series.v[j]; }),
        stepMs: series.intervalSeconds * 1000
      };
    }
    return { stepMs: src.stepMs, whole: true, get: function () { return src; } };
  }

  // The unit of the levels of these sessions: "dB(A)" when they share one frequency weighting,
  // else "dB".
  function levelUnit(sessions) {
    var letters = [];
    sessions.forEach(function (s) { if (letters.indexOf(s.weighting || '') < 0) letters.push(s.weighting || ''); });
    return letters.length === 1 && letters[0] ? 'dB(' + letters[0] + ')' : 'dB';
  }

  function surveyChart(sessions) {
    show('survey-card');
    var lines = [];
    sessions.forEach(function (s, i) {
      if (!s.series) return;
      var what = s.series.kind === 'leq' ? 'L' + (s.weighting || '') + 'eq,' + s.series.seconds + 's' : 'L' + (s.weighting || '') + 'eq ' + s.intervalMinutes + ' min';
      lines.push({ name: s.name + ' (' + what + ')', source: surveySource(s.series), color: PALETTE[i % PALETTE.length], width: 1 });
    });
    zoomableLines('chart-survey', lines, function (tMin, tMax) {
      return {
        legend: { top: 0, left: 0, right: 120 },
        grid: { left: 56, right: 24, top: 44, bottom: 64 },
        tooltip: levelTooltip(),
        toolbox: toolbox,
        dataZoom: timeZoom(),
        xAxis: timeAxis(tMin, tMax),
        yAxis: levelAxis(levelUnit(sessions))
      };
    }, null);
  }

  // Per assessment day: Lday, Levening, Lnight and the composite, one column per session; the same
  // figures as each session's _periods.csv.
  // The share of a period measured (the composite: of its whole length), and the share under
  // which a period is drawn as incomplete.
  var SHORT_PERIOD = 0.8;
  function coverageShare(p) {
    return p.length ? Math.min(1, p.measured / p.length) : 0;
  }

  // The floor bars of levels rise from: 30 dB, or 10 dB under the lowest level rounded down to
  // 10 dB where that is lower, so every bar has a height that reads against the others.
  function barFloor(levels) {
    var lim = axisLimits(levels, 0);
    return lim ? Math.min(30, lim.min - 10) : 30;
  }

  function surveyDays(sessions) {
    show('days-card');
    var withPeriods = sessions.filter(function (s) { return s.periods && s.periods.length; });
    var days = [], periodNames = [];
    var value = {};
    withPeriods.forEach(function (s, k) {
      s.periods.forEach(function (p) {
        if (days.indexOf(p.day) < 0) days.push(p.day);
        var label = periodLabel(p);
        if (periodNames.indexOf(label) < 0) periodNames.push(label);
        value[p.day + '|' + label + '|' + k] = p;
      });
    });
    days.sort();
    var composite = periodNames.filter(function (n) { return /^L/.test(n); })[0];
    var order = periodNames.filter(function (n) { return n !== composite; }).concat(composite ? [composite] : []);
    var rows = [], rowPeriods = [];
    days.forEach(function (day) {
      order.forEach(function (name) {
        var cells = [day, name];
        withPeriods.forEach(function (s, k) {
          var p = value[day + '|' + name + '|' + k];
          cells.push(p && p.leq !== null ? fmt(p.leq, 1) + (p.measured < p.length ? ' (' + p.measured + ' of ' + p.length + ' min)' : '') : '');
        });
        rows.push(cells);
        rowPeriods.push(name);
      });
    });
    var div = el('div', { 'class': 'scroll' });
    var dayTable = table(['Assessment day', 'Period'].concat(withPeriods.map(function (s) { return s.name + ', dB(' + (s.weighting || '') + ')'; })),
      rows, function (n) { return rowPeriods[n] === composite ? 'den' : ''; }, 2);
    dayTable.classList.add('periods');
    div.appendChild(dayTable);
    document.getElementById('days').appendChild(div);
    // Every period's level per day and session as bars from a fixed floor: the session's colour,
    // paler for the day, evening and night, full for the composite; a period measured for less
    // than 80 % of its time pale and hatched.
    var shades = [0.75, 0.55, 0.35, 1];
    var unit = levelUnit(withPeriods);
    var all = [];
    withPeriods.forEach(function (s) { s.periods.forEach(function (p) { all.push(p.leq); }); });
    var floor = barFloor(all);
    var top = (axisLimits(all.concat([floor]), MIN_SPAN_DB) || { max: floor + 60 }).max;
    var hatch = { symbol: 'rect', symbolSize: 1, dashArrayX: [1, 0], dashArrayY: [2, 3], rotation: -Math.PI / 4, color: 'rgba(0,0,0,0.45)' };
    makeChart('chart-days', {
      legend: { top: 0, left: 0, right: 40 },
      grid: { left: 56, right: 24, top: 40, bottom: 40 },
      tooltip: { trigger: 'axis', formatter: function (items) {
        return items.map(function (it) {
          var v = it.data && it.data.value !== undefined ? it.data.value : null;
          return it.marker + it.seriesName + ': ' + (v === null ? '–' : fmt(v, 1) + ' ' + unit +
            (it.data.coverage < 1 ? ' (' + Math.round(100 * it.data.coverage) + ' % measured)' : ''));
        }).join('<br>');
      } },
      toolbox: { right: 8, feature: { saveAsImage: { title: 'Save as image', pixelRatio: 2 } } },
      xAxis: { type: 'category', data: days, axisLabel: { color: '#52606d' } },
      yAxis: Object.assign(levelAxis(unit + ', bars from ' + floor), { min: floor, max: top, startValue: floor }),
      series: [].concat.apply([], withPeriods.map(function (s, k) {
        return order.map(function (name, n) {
          var shade = name === composite ? 1 : shades[n % 3];
          return {
            name: s.name + ': ' + (name === composite ? name : 'L' + name.toLowerCase()), type: 'bar',
            color: PALETTE[sessions.indexOf(s) % PALETTE.length], itemStyle: { opacity: shade },
            data: days.map(function (day) {
              var p = value[day + '|' + name + '|' + k];
              if (!p || p.leq === null) return { value: null };
              var share = coverageShare(p);
              return share < SHORT_PERIOD ? { value: p.leq, coverage: share, itemStyle: { opacity: shade * 0.45, decal: hatch } }
                                          : { value: p.leq, coverage: share };
            })
          };
        });
      }))
    });
    document.getElementById('days').insertBefore(el('p', { 'class': 'hint' },
      'Bars rise from ' + floor + ' ' + unit + '. Periods measured for less than ' + Math.round(100 * SHORT_PERIOD) +
      ' % of their time are pale and hatched; the table gives their measured minutes.'), div);
    document.getElementById('days-heading').textContent = 'Levels per assessment day';
  }

  // Over the whole survey, per session: the energy mean of each period weighted by the time measured
  // on each day, with the number of days and the share of those periods measured.
  function surveySummary(sessions) {
    show('summary-card');
    var names = [];
    sessions.forEach(function (s) { (s.survey || []).forEach(function (p) { if (names.indexOf(periodLabel(p)) < 0) names.push(periodLabel(p)); }); });
    var rows = sessions.map(function (s) {
      var cells = [s.name];
      names.forEach(function (name) {
        var p = (s.survey || []).filter(function (q) { return periodLabel(q) === name; })[0];
        cells.push(p && p.leq !== null ? fmt(p.leq, 1) + ' (' + p.days + ' day' + (p.days === 1 ? '' : 's') + ', ' +
                   (p.length ? Math.round(100 * p.measured / p.length) : 0) + ' %)' : '');
      });
      return cells;
    });
    document.getElementById('summary').appendChild(table(['Session'].concat(names.map(function (n) { return n + ', ' + levelUnit(sessions); })), rows));
  }

  // A chart at a new width: its legend wrapped anew, the plot below it.
  function resizeChart(c, width) {
    var o = c.getOption();
    if (o.legend && o.legend.length && o.grid && o.grid.length) {
      var fit = { legend: { left: o.legend[0].left, right: o.legend[0].right }, grid: { top: o.grid[0].top },
                  series: o.series.map(function (x) { return { name: x.name }; }), legendTop: c.legendTop };
      fitLegend(fit, width || c.getDom().clientWidth);
      c.setOption({ grid: { top: fit.grid.top } });
    }
    c.resize(width ? { width: width } : undefined);
  }
  window.addEventListener('resize', function () { charts.forEach(function (c) { resizeChart(c); }); });
  // Printing from the browser: the same without toolbars and sliders, charts as wide as the paper.
  window.addEventListener('beforeprint', function () {
    if (printMode) return;
    charts.forEach(function (c) {
      var o = c.getOption();
      var change = { toolbox: { show: false } };
      if (o.dataZoom && o.dataZoom.length > 1) change.dataZoom = o.dataZoom.map(function (z) { return { show: z.type !== 'slider' }; });
      c.setOption(change);
      resizeChart(c, 700);
    });
  });
  window.addEventListener('afterprint', function () {
    if (printMode) return;
    charts.forEach(function (c) {
      var o = c.getOption();
      var change = { toolbox: { show: true } };
      if (o.dataZoom && o.dataZoom.length > 1) change.dataZoom = o.dataZoom.map(function () { return { show: true }; });
      c.setOption(change);
      resizeChart(c);
    });
  });
  // The page's pure logic, for the tests that run it without a browser (node --test).
  window.obPageLogic = { fmt: fmt, axisLimits: axisLimits, legendRows: legendRows, barFloor: barFloor, coverageShare: coverageShare, spectrumName: spectrumName, boxHeight: boxHeight, scrollToShow: scrollToShow, emptyColumns: emptyColumns, splitBySpans: splitBySpans, spectrogramGrid: spectrogramGrid, roundAtLeast: roundAtLeast, levelUnit: levelUnit, modalClass: modalClass, ratingLevel: ratingLevel, bandOfFrequency: bandOfFrequency };
  document.addEventListener('DOMContentLoaded', function () {
    if (printMode) document.documentElement.classList.add('print');
    if (window.obReport) sessionPage(window.obReport);
    else if (window.obIndex) indexPage(window.obIndex);
  });
})();
