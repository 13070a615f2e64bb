DROP TABLE app.orders CASCADE CONSTRAINTS;
drop table t;
DROP VIEW A; DROP VIEW B;
drop procedure p;
DROP FUNCTION app.f_tax;
DROP PACKAGE BODY app.pkg_orders;
drop package app.pkg_orders;
DROP SEQUENCE app.invoice_seq;
drop type app.t_pair force;
drop library app.ext_lib;
DROP TRIGGER doc_mirror_update
/
DROP TABLE doc
/
DROP INDEX app.ix_orders;
DROP SYNONYM s;
CREATE MATERIALIZED VIEW app.mv_orders REFRESH FAST AS SELECT * FROM app.orders;
CREATE MATERIALIZED VIEW LOG ON app.orders WITH ROWID;
ALTER MATERIALIZED VIEW app.mv_orders COMPILE;
alter materialized view log on app.orders add (note);
CREATE TABLE &tab (a NUMBER);
create table "Mixed Case"."T 1" (a number);
CREATE GLOBAL TEMPORARY TABLE gtt (a NUMBER) ON COMMIT DELETE ROWS;
create or replace force view v_force as select 1 x from dual;
CREATE OR REPLACE EDITIONABLE PACKAGE pkg_ed IS
END;
/
create or
replace package split_header is
end;
/
ALTER TRIGGER app.trg_orders_bi DISABLE;
ALTER VIEW v COMPILE;
ALTER SESSION SET current_schema = app;
DROP TABLE last_without_semicolon
