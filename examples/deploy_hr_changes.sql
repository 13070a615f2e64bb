-- Пример скрипта изменений: отдел кадров, выпуск 2026.12
-- Quillmark for Oracle показывает, какие объекты он меняет.
SET SERVEROUTPUT ON
PROMPT Создание таблицы аудита окладов

CREATE TABLE hr.salary_audit (
    employee_id  NUMBER(6)     NOT NULL,
    old_salary   NUMBER(8,2),
    new_salary   NUMBER(8,2),
    changed_by   VARCHAR2(30)  DEFAULT USER,
    changed_at   DATE          DEFAULT SYSDATE
);

CREATE SEQUENCE hr.salary_audit_seq START WITH 1 NOCACHE;

CREATE OR REPLACE VIEW hr.v_salary_changes AS
    SELECT a.employee_id, e.last_name, a.old_salary, a.new_salary, a.changed_at
      FROM hr.salary_audit a
      JOIN hr.employees e ON e.employee_id = a.employee_id;

CREATE OR REPLACE TRIGGER hr.trg_salary_audit
    AFTER UPDATE OF salary ON hr.employees
    FOR EACH ROW
BEGIN
    INSERT INTO hr.salary_audit (employee_id, old_salary, new_salary)
    VALUES (:old.employee_id, :old.salary, :new.salary);
END;
/

CREATE OR REPLACE PACKAGE hr.salary_pkg AS
    PROCEDURE raise_salary(p_employee_id NUMBER, p_percent NUMBER);
END salary_pkg;
/

CREATE OR REPLACE PACKAGE BODY hr.salary_pkg AS
    PROCEDURE raise_salary(p_employee_id NUMBER, p_percent NUMBER) IS
    BEGIN
        UPDATE hr.employees
           SET salary = salary * (1 + p_percent / 100)
         WHERE employee_id = p_employee_id;
        DBMS_OUTPUT.PUT_LINE('Обновлено строк: ' || SQL%ROWCOUNT);
    END raise_salary;
END salary_pkg;
/

ALTER TABLE hr.employees ADD (bonus_pct NUMBER(4,2));

/* Разовая правка данных */
UPDATE hr.employees SET bonus_pct = 5 WHERE department_id = 90;
COMMIT;

DROP PROCEDURE old_raise_salary;

BEGIN
    hr.salary_pkg.raise_salary(100, 3);
END;
/

SELECT employee_id, last_name, salary, bonus_pct
  FROM hr.employees
 WHERE department_id = 90;
