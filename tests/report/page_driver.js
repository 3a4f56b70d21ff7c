/* Drives the report's pages in the browser test and writes what happened as data-test-* attributes
 * of the page. On the survey page: the legends' kinds (a paged legend hides names), the days chart's
 * stated floor and its hatched bars, the assessment table's rows with their L90 classes. On a
 * session page: a click on the largest Kt figure of the assessment (the time history must zoom to its
 * interval and the spectrum show that interval's, its tone marked), then on that row's KI figure
 * (the zoom and the note of the levels drawn); with events, the row of the last event (the time
 * history must zoom to it with 30 s either side), then that event's clip played. */
(function () {
  'use strict';
  var root = document.documentElement;
  function note(key, value) { root.setAttribute('data-test-' + key, String(value)); }
  var tries = 0;
  function start() {
    if (!root.getAttribute('data-charts-drawn')) {
      if (++tries < 300) setTimeout(start, 100); else note('result', 'the charts never drew');
      return;
    }
    if (window.obReport) assessment(); else survey();
  }
  function survey() {
    var kinds = [];
    document.querySelectorAll('[id^="chart-"]').forEach(function (dom) {
      var chart = window.echarts.getInstanceByDom(dom);
      if (chart) (chart.getOption().legend || []).forEach(function (l) { kinds.push(dom.id + ':' + (l.type || 'plain')); });
    });
    note('legends', kinds.join(' '));
    var hint = document.querySelector('#days p.hint');
    note('floor', hint ? hint.textContent : 'none');
    var days = window.echarts.getInstanceByDom(document.getElementById('chart-days'));
    var hatched = [];
    (days ? days.getOption().series : []).forEach(function (s) {
      s.data.forEach(function (item, i) {
        if (item && item.itemStyle && item.itemStyle.decal) hatched.push(s.name + '@' + days.getOption().xAxis[0].data[i]);
      });
    });
    note('hatched', hatched.join(';'));
    var rows = document.querySelectorAll('#assessment tbody tr');
    var withBars = document.querySelectorAll('#assessment tbody tr span.classes i.mode').length;
    note('assessment', rows.length + ' rows, ' + withBars + ' with L90 classes');
    note('result', '');
  }
  function assessment() {
    var a = window.obReport.assessment;
    // The row of the largest Kt (the first of equals).
    var kt = a && a.rows.filter(function (r) { return r.ktT; }).reduce(function (best, r) { return !best || r.kt > best.kt ? r : best; }, null);
    if (!kt) { note('result', 'no Kt figure to click'); return; }
    var cells = document.querySelectorAll('#assessment tbody tr')[a.rows.indexOf(kt)].querySelectorAll('td.link');
    note('kt-expected', kt.ktT[0] * 1000 + '/' + kt.ktT[1] * 1000);
    cells[0].click();
    setTimeout(function () {
      note('kt-zoom', root.getAttribute('data-zoom') || 'none');
      note('kt-heading', document.getElementById('spectrum-heading').textContent);
      note('ki-expected', kt.kiT[0] * 1000 + '/' + kt.kiT[1] * 1000);
      cells[1].click();
      setTimeout(function () {
        note('ki-zoom', root.getAttribute('data-zoom') || 'none');
        var ki = document.getElementById('ki-note');
        note('ki-note', ki ? ki.textContent : 'none');
        if (window.obReport.events) events(); else note('result', '');
      }, 800);
    }, 800);
  }
  function events() {
    var list = window.obReport.events.list;
    var e = list[list.length - 1];
    var row = document.querySelector('#events-table tbody tr[data-event="' + e.n + '"]');
    if (!row) { note('result', 'no row for event ' + e.n); return; }
    note('zoom-before', root.getAttribute('data-zoom') || 'none');
    note('zoom-expected', Math.round((e.startT - 30) * 1000) + '/' + Math.round((e.endT + 30) * 1000));
    row.click();
    setTimeout(function () {
      note('zoom-after', root.getAttribute('data-zoom') || 'none');
      note('chosen', document.querySelectorAll('#events-table tr.chosen').length);
      var audio = document.getElementById('event-audio');
      audio.addEventListener('loadedmetadata', function () { note('duration', audio.duration.toFixed(1)); });
      audio.addEventListener('error', function () { note('audio', 'error ' + (audio.error ? audio.error.code : '')); });
      audio.addEventListener('ended', function () { note('audio', 'ended at ' + audio.currentTime.toFixed(1)); });
      row.querySelector('button.play').click();
    }, 800);
  }
  start();
})();
